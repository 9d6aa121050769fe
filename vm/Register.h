#pragma once
// A general, floating-point or floating-point-control register.
//
// The value is kept in host byte order (one swap fewer per typed access than a
// big-endian copy); getRegisterValueAddress gives the storage-order view that
// byte-wise compares and watches read.
#include <cstdint>
#include <cstring>

#include "common/CommDef.h"

namespace tavix::vm {

// 32 bytes, so the interpreter finds register n of an array with one shift.
class alignas(32) Register {
public:
    Register() = default;

    uint8_t getRegNo() const { return regNo; }
    void setRegNo(uint8_t n) { regNo = n; }

    uint8_t getUInt8Value() const { return static_cast<uint8_t>(value); }
    uint16_t getUInt16Value() const { return static_cast<uint16_t>(value); }
    uint32_t getUInt32Value() const { return static_cast<uint32_t>(value); }
    uint64_t getUInt64Value() const { return value; }
    int8_t getInt8Value() const { return static_cast<int8_t>(value); }
    int16_t getInt16Value() const { return static_cast<int16_t>(value); }
    int32_t getInt32Value() const { return static_cast<int32_t>(value); }
    int64_t getInt64Value() const { return static_cast<int64_t>(value); }

    // Sub-word setters replace the named low-order bits only.
    void setUInt8Value(uint8_t v) { value = (value & ~uint64_t{0xFF}) | v; }
    void setInt8Value(int8_t v) { setUInt8Value(static_cast<uint8_t>(v)); }
    void setUInt16Value(uint16_t v) { value = (value & ~uint64_t{0xFFFF}) | v; }
    void setInt16Value(int16_t v) { setUInt16Value(static_cast<uint16_t>(v)); }
    void setUInt32Value(uint32_t v) { value = (value & 0xFFFFFFFF00000000ull) | v; }
    void setInt32Value(int32_t v) { setUInt32Value(static_cast<uint32_t>(v)); }
    void setUInt64Value(uint64_t v) { value = v; }
    void setInt64Value(int64_t v) { value = static_cast<uint64_t>(v); }

    // 24 bits under AMODE_24, 31 under AMODE_31, all 64 otherwise.
    uint64_t getAddressValue(AddressModeType mode) const { return maskAddress(value, mode); }
    // All 64 bits become the masked address (the high word is 0 under 24 and 31).
    void setAddressValue(uint64_t address, AddressModeType mode) { value = maskAddress(address, mode); }

    static constexpr uint64_t maskAddress(uint64_t v, AddressModeType mode) {
        if (mode == AMODE_24) return v & 0xFFFFFFull;
        if (mode == AMODE_31) return v & 0x7FFFFFFFull;
        return v;
    }

    // The eight value bytes, most significant first. The view is refreshed by
    // each call and holds until the register is written again.
    const uint8_t* getRegisterValueAddress() const {
        const uint64_t be = __builtin_bswap64(value);
        std::memcpy(bigEndianView, &be, sizeof be);
        return bigEndianView;
    }

private:
    uint8_t regNo = 255;
    uint64_t value = 0;
    mutable uint8_t bigEndianView[8] = {};
};

} // namespace tavix::vm
