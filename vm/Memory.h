#pragma once
// The simulated storage: one flat image of 0x3FFFFFFF bytes, big-endian values.
//
// Every accessor tests the VM range it touches (address plus length must stay
// inside the image) and ends the process with the protection message when it
// does not. The tests are inline: a compare, an offset, a byte swap.
#include <cstdint>
#include <cstring>

#include "common/CommDef.h"

namespace tavix::vm {

class Memory {
public:
    // Size of the image; valid VM addresses are 0 to kSize - 1.
    static constexpr uint64_t kSize = 0x3FFFFFFF;

    // Maps the image (anonymous, not reserved, zero pages on first touch).
    // Failure prints the host's memory usage and asserts VM_OUT_OF_MEMORY.
    Memory();
    ~Memory();
    Memory(const Memory&) = delete;
    Memory& operator=(const Memory&) = delete;

    // True when `length` bytes at `addr` lie inside the image; a length of 0
    // asks only for the address itself.
    static bool inRange(uint64_t addr, uint64_t length) { return addr < kSize && length <= kSize - addr; }

    // Range test of every accessor: prints "TAVIX: TRYING TO ACCESS PROTECTED
    // ADDRESS = [<addr as signed 32-bit>]" when out of range, then raises the
    // instruction's protection exception (its SPIE exit, or ABEND S0C4).
    static void checkRange(uint64_t addr, uint64_t length) {
        if (__builtin_expect(!inRange(addr, length), 0)) protectionFault(addr);
    }
    [[noreturn]] static void protectionFault(uint64_t addr);

    // Host pointer of one byte (tested as a one-byte access).
    uint8_t* getMemPtr(uint64_t addr) const {
        checkFixed(addr, 1);
        return memPtr + addr;
    }
    // Host pointer of a whole range, tested once when made. Every host pointer
    // handed out of the machine (native call parameters, parameter areas, data
    // views) comes from here, so later host accesses stay inside the image.
    uint8_t* getCheckedPtr(uint64_t addr, uint64_t length) const {
        checkRange(addr, length);
        return memPtr + addr;
    }
    // Start of the image (no test; for offsets of pointers already checked).
    uint8_t* getBase() const { return memPtr; }

    uint64_t getUInt64Value(uint64_t addr) const { return __builtin_bswap64(load<uint64_t>(addr)); }
    int64_t getInt64Value(uint64_t addr) const { return static_cast<int64_t>(getUInt64Value(addr)); }
    uint32_t getUInt32Value(uint64_t addr) const { return __builtin_bswap32(load<uint32_t>(addr)); }
    int32_t getInt32Value(uint64_t addr) const { return static_cast<int32_t>(getUInt32Value(addr)); }
    uint16_t getUInt16Value(uint64_t addr) const { return __builtin_bswap16(load<uint16_t>(addr)); }
    int16_t getInt16Value(uint64_t addr) const { return static_cast<int16_t>(getUInt16Value(addr)); }
    uint8_t getUInt8Value(uint64_t addr) const { return load<uint8_t>(addr); }
    int8_t getInt8Value(uint64_t addr) const { return static_cast<int8_t>(load<uint8_t>(addr)); }

    void setUInt64Value(uint64_t addr, uint64_t v) { store<uint64_t>(addr, __builtin_bswap64(v)); }
    void setInt64Value(uint64_t addr, int64_t v) { setUInt64Value(addr, static_cast<uint64_t>(v)); }
    void setUInt32Value(uint64_t addr, uint32_t v) { store<uint32_t>(addr, __builtin_bswap32(v)); }
    void setInt32Value(uint64_t addr, int32_t v) { setUInt32Value(addr, static_cast<uint32_t>(v)); }
    void setUInt16Value(uint64_t addr, uint16_t v) { store<uint16_t>(addr, __builtin_bswap16(v)); }
    void setInt16Value(uint64_t addr, int16_t v) { setUInt16Value(addr, static_cast<uint16_t>(v)); }
    void setUInt8Value(uint64_t addr, uint8_t v) { store<uint8_t>(addr, v); }
    void setInt8Value(uint64_t addr, int8_t v) { store<uint8_t>(addr, static_cast<uint8_t>(v)); }

    // The fullword at `addr`, masked to 24 bits under AMODE_24 and to 31 bits
    // under every other mode.
    uint64_t getAddressValue(uint64_t addr, AddressModeType mode) const {
        const uint32_t word = getUInt32Value(addr);
        return mode == AMODE_24 ? (word & 0xFFFFFFu) : (word & 0x7FFFFFFFu);
    }

    // Storage to storage; both ranges are tested. `copy` is for ranges that do
    // not overlap, `move` for ranges that may (both are safe either way).
    void copy(uint64_t dest, uint64_t src, uint64_t length) { move(dest, src, length); }
    void move(uint64_t dest, uint64_t src, uint64_t length) {
        checkRange(src, length);
        checkRange(dest, length);
        std::memmove(memPtr + dest, memPtr + src, length);
    }
    // Host memory ("Virtual") to and from storage ("Tavix"); the VM range is tested.
    void copyVirtualToTavix(uint64_t dest, const void* src, uint64_t length) {
        checkRange(dest, length);
        if (length != 0) std::memcpy(memPtr + dest, src, length);
    }
    void copyTavixToVirtual(void* dest, uint64_t src, uint64_t length) const {
        checkRange(src, length);
        if (length != 0) std::memcpy(dest, memPtr + src, length);
    }
    void moveVirtualToTavix(uint64_t dest, const void* src, uint64_t length) {
        checkRange(dest, length);
        if (length != 0) std::memmove(memPtr + dest, src, length);
    }
    void moveTavixToVirtual(void* dest, uint64_t src, uint64_t length) const {
        checkRange(src, length);
        if (length != 0) std::memmove(dest, memPtr + src, length);
    }
    // Fills `length` bytes with `value`.
    void set(uint64_t addr, uint8_t value, uint64_t length) {
        checkRange(addr, length);
        std::memset(memPtr + addr, value, length);
    }
    // Storage survives a machine clear: nothing to do.
    void clear() {}

private:
    // Fixed widths: one compare (a + n <= kSize, n constant).
    static void checkFixed(uint64_t addr, uint64_t n) {
        if (__builtin_expect(addr > kSize - n, 0)) protectionFault(addr);
    }
    template <typename T>
    T load(uint64_t addr) const {
        checkFixed(addr, sizeof(T));
        T v;
        std::memcpy(&v, memPtr + addr, sizeof(T));
        return v;
    }
    template <typename T>
    void store(uint64_t addr, T v) {
        checkFixed(addr, sizeof(T));
        std::memcpy(memPtr + addr, &v, sizeof(T));
    }

    uint8_t* memPtr = nullptr;
};

} // namespace tavix::vm
