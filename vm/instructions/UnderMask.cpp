// Characters under mask: the R3 field is a 4-bit mask whose bits, leftmost
// first, select the bytes of the register's low word (high word for ICMH and
// STCMH); the selected bytes meet consecutive storage bytes at the operand
// address. ICM checks its operand's range once; the others go byte by byte
// through the checked Memory accessors.
#include <algorithm>
#include <array>
#include <cstring>

#include "vm/Interpreter.h"

namespace tavix::vm {

namespace {

// Bit position of the byte that mask bit k (0 = leftmost) selects in a word
// whose low bit sits at `base` (0 low word, 32 high word).
constexpr unsigned bytePosition(unsigned k, unsigned base) {
    return base + 24u - 8u * k;
}

// The selected bytes of `mask`, leftmost first, taken from consecutive bytes
// at `p` into their places of a word.
inline uint32_t spreadUnderMask(const uint8_t* p, unsigned mask) {
    uint32_t word = 0;
    if ((mask & 8) != 0) word |= uint32_t{*p++} << 24;
    if ((mask & 4) != 0) word |= uint32_t{*p++} << 16;
    if ((mask & 2) != 0) word |= uint32_t{*p++} << 8;
    if ((mask & 1) != 0) word |= *p;
    return word;
}

// Per ICM mask: the bytes read (one per mask bit, at least one) and the
// places of the selected bytes in the word. When the selected bytes are
// adjacent (or none), a big-endian word loaded at the address and shifted
// right by `shift` holds them in place under `field`.
struct InsertShape {
    uint64_t length;
    uint32_t field;
    uint8_t shift;
    bool adjacent;
};
constexpr std::array<InsertShape, 16> kInsertShapes = [] {
    std::array<InsertShape, 16> shapes{};
    for (unsigned mask = 0; mask < 16; ++mask) {
        InsertShape& shape = shapes[mask];
        int first = -1;
        for (unsigned k = 0; k < 4; ++k) {
            if ((mask & (8u >> k)) == 0) continue;
            if (first < 0) first = static_cast<int>(k);
            ++shape.length;
            shape.field |= uint32_t{0xFF} << bytePosition(k, 0);
        }
        shape.adjacent = first < 0 || mask == ((0xFu >> first) & ~(0xFu >> (first + shape.length)));
        shape.shift = static_cast<uint8_t>(first < 0 ? 0 : 8 * first);
        shape.length = std::max<uint64_t>(shape.length, 1);
    }
    return shapes;
}();

// ICM: inserts the selected bytes and returns the condition code. The byte at
// the address is read whatever the mask holds; an operand crossing the end of
// storage faults at its first byte outside, as a byte-by-byte read would.
inline int insertUnderMask(const Memory& memory, Register& r1, uint64_t addr, unsigned mask, unsigned base) {
    const InsertShape& shape = kInsertShapes[mask & 15];
    const uint8_t* bytes = memory.getBase() + addr;
    uint32_t word;
    if (__builtin_expect(shape.adjacent && addr <= Memory::kSize - 4, 1)) {
        uint32_t raw;
        std::memcpy(&raw, bytes, sizeof raw);
        word = (__builtin_bswap32(raw) >> shape.shift) & shape.field;
    } else {
        if (__builtin_expect(!Memory::inRange(addr, shape.length), 0))
            Memory::protectionFault(std::max(addr, Memory::kSize));
        word = spreadUnderMask(bytes, mask);
    }
    const uint64_t field = uint64_t{shape.field} << base;
    r1.setUInt64Value((r1.getUInt64Value() & ~field) | (uint64_t{word} << base));
    if (word == 0) return 0;
    return (bytes[0] & 0x80) != 0 ? 1 : 2;
}

inline void storeUnderMask(Memory& memory, const Register& r1, uint64_t addr, unsigned mask, unsigned base) {
    const uint64_t value = r1.getUInt64Value();
    for (unsigned k = 0; k < 4; ++k)
        if ((mask & (8u >> k)) != 0) memory.setUInt8Value(addr++, static_cast<uint8_t>(value >> bytePosition(k, base)));
}

// CLM: 0 equal (or mask 0), 1 register byte low, 2 register byte high; the
// first unequal byte decides.
inline int compareUnderMask(const Memory& memory, const Register& r1, uint64_t addr, unsigned mask) {
    const uint32_t value = r1.getUInt32Value();
    for (unsigned k = 0; k < 4; ++k) {
        if ((mask & (8u >> k)) == 0) continue;
        const uint8_t mine = static_cast<uint8_t>(value >> bytePosition(k, 0));
        const uint8_t theirs = memory.getUInt8Value(addr++);
        if (mine != theirs) return mine < theirs ? 1 : 2;
    }
    return 0;
}

} // namespace

void Interpreter::executeICM(InsnAt<I_INSTR_ICM> pc, Register& r1, int64_t d2, Register& b2, Register& m3) {
    setCC(insertUnderMask(*memory, r1, static_cast<uint64_t>(resolveAddress(b2, d2)), m3.getRegNo(), 0));
    nextInstruction(pc);
}

void Interpreter::executeICMY(InsnAt<I_INSTR_ICMY> pc, Register& r1, int64_t d2, Register& b2, Register& m3) {
    setCC(insertUnderMask(*memory, r1, static_cast<uint64_t>(resolveAddress(b2, d2)), m3.getRegNo(), 0));
    nextInstruction(pc);
}

void Interpreter::executeICMH(InsnAt<I_INSTR_ICMH> pc, Register& r1, int64_t d2, Register& b2, Register& m3) {
    setCC(insertUnderMask(*memory, r1, static_cast<uint64_t>(resolveAddress(b2, d2)), m3.getRegNo(), 32));
    nextInstruction(pc);
}

void Interpreter::executeSTCM(InsnAt<I_INSTR_STCM> pc, Register& r1, int64_t d2, Register& b2, Register& m3) {
    storeUnderMask(*memory, r1, static_cast<uint64_t>(resolveAddress(b2, d2)), m3.getRegNo(), 0);
    nextInstruction(pc);
}

void Interpreter::executeSTCMH(InsnAt<I_INSTR_STCMH> pc, Register& r1, int64_t d2, Register& b2, Register& m3) {
    storeUnderMask(*memory, r1, static_cast<uint64_t>(resolveAddress(b2, d2)), m3.getRegNo(), 32);
    nextInstruction(pc);
}

void Interpreter::executeCLM(InsnAt<I_INSTR_CLM> pc, Register& r1, int64_t d2, Register& b2, Register& m3) {
    setCC(compareUnderMask(*memory, r1, static_cast<uint64_t>(resolveAddress(b2, d2)), m3.getRegNo()));
    nextInstruction(pc);
}

void Interpreter::executeCLMY(InsnAt<I_INSTR_CLMY> pc, Register& r1, int64_t d2, Register& b2, Register& m3) {
    setCC(compareUnderMask(*memory, r1, static_cast<uint64_t>(resolveAddress(b2, d2)), m3.getRegNo()));
    nextInstruction(pc);
}

} // namespace tavix::vm
