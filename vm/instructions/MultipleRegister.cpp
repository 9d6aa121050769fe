// Load and store multiple: the range runs from R1 to R3, wrapping from
// register 15 to register 0. The operand is consecutive words (doublewords)
// from the address, by plain addition (no wrapping at the end of the
// addressing range). The whole operand is checked against the storage image
// before any register or byte changes; a range that leaves the image ends the
// run with the protection message for the operand address.
#include <cstring>

#include "vm/Interpreter.h"

namespace tavix::vm {

namespace {

// Registers in the range R1..R3 (1 to 16).
inline unsigned rangeCount(const Register& r1, const Register& r3) {
    return ((r3.getRegNo() - r1.getRegNo()) & 15u) + 1u;
}

inline uint32_t loadWord(const uint8_t* p) {
    uint32_t v;
    std::memcpy(&v, p, sizeof v);
    return __builtin_bswap32(v);
}

inline void storeWord(uint8_t* p, uint32_t v) {
    v = __builtin_bswap32(v);
    std::memcpy(p, &v, sizeof v);
}

inline uint64_t loadDoubleword(const uint8_t* p) {
    uint64_t v;
    std::memcpy(&v, p, sizeof v);
    return __builtin_bswap64(v);
}

inline void storeDoubleword(uint8_t* p, uint64_t v) {
    v = __builtin_bswap64(v);
    std::memcpy(p, &v, sizeof v);
}

inline void setHighWord(Register& r, uint32_t word) {
    r.setUInt64Value((uint64_t{word} << 32) | r.getUInt32Value());
}

} // namespace

void Interpreter::executeLM(InsnAt<I_INSTR_LM> pc, Register& r1, int64_t d2, Register& b2, Register& r3) {
    const unsigned count = rangeCount(r1, r3);
    const uint8_t* p = memory->getCheckedPtr(static_cast<uint64_t>(resolveAddress(b2, d2)), count * 4u);
    for (unsigned i = 0, n = r1.getRegNo(); i < count; ++i, ++n, p += 4) reg(n)->setUInt32Value(loadWord(p));
    nextInstruction(pc);
}

void Interpreter::executeSTM(InsnAt<I_INSTR_STM> pc, Register& r1, int64_t d2, Register& b2, Register& r3) {
    const unsigned count = rangeCount(r1, r3);
    uint8_t* p = memory->getCheckedPtr(static_cast<uint64_t>(resolveAddress(b2, d2)), count * 4u);
    for (unsigned i = 0, n = r1.getRegNo(); i < count; ++i, ++n, p += 4) storeWord(p, reg(n)->getUInt32Value());
    nextInstruction(pc);
}

void Interpreter::executeLMG(InsnAt<I_INSTR_LMG> pc, Register& r1, int64_t d2, Register& b2, Register& r3) {
    const unsigned count = rangeCount(r1, r3);
    const uint8_t* p = memory->getCheckedPtr(static_cast<uint64_t>(resolveAddress(b2, d2)), count * 8u);
    for (unsigned i = 0, n = r1.getRegNo(); i < count; ++i, ++n, p += 8) reg(n)->setUInt64Value(loadDoubleword(p));
    nextInstruction(pc);
}

void Interpreter::executeSTMG(InsnAt<I_INSTR_STMG> pc, Register& r1, int64_t d2, Register& b2, Register& r3) {
    const unsigned count = rangeCount(r1, r3);
    uint8_t* p = memory->getCheckedPtr(static_cast<uint64_t>(resolveAddress(b2, d2)), count * 8u);
    for (unsigned i = 0, n = r1.getRegNo(); i < count; ++i, ++n, p += 8)
        storeDoubleword(p, reg(n)->getUInt64Value());
    nextInstruction(pc);
}

void Interpreter::executeLMH(InsnAt<I_INSTR_LMH> pc, Register& r1, int64_t d2, Register& b2, Register& r3) {
    const unsigned count = rangeCount(r1, r3);
    const uint8_t* p = memory->getCheckedPtr(static_cast<uint64_t>(resolveAddress(b2, d2)), count * 4u);
    for (unsigned i = 0, n = r1.getRegNo(); i < count; ++i, ++n, p += 4) setHighWord(*reg(n), loadWord(p));
    nextInstruction(pc);
}

void Interpreter::executeSTMH(InsnAt<I_INSTR_STMH> pc, Register& r1, int64_t d2, Register& b2, Register& r3) {
    const unsigned count = rangeCount(r1, r3);
    uint8_t* p = memory->getCheckedPtr(static_cast<uint64_t>(resolveAddress(b2, d2)), count * 4u);
    for (unsigned i = 0, n = r1.getRegNo(); i < count; ++i, ++n, p += 4)
        storeWord(p, static_cast<uint32_t>(reg(n)->getUInt64Value() >> 32));
    nextInstruction(pc);
}

void Interpreter::executeLMD(InsnAt<I_INSTR_LMD> pc, Register& r1, int64_t d2, Register& b2, Register& r3, int64_t d4,
                             Register& b4) {
    const unsigned count = rangeCount(r1, r3);
    const uint8_t* high = memory->getCheckedPtr(static_cast<uint64_t>(resolveAddress(b2, d2)), count * 4u);
    const uint8_t* low = memory->getCheckedPtr(static_cast<uint64_t>(resolveAddress(b4, d4)), count * 4u);
    for (unsigned i = 0, n = r1.getRegNo(); i < count; ++i, ++n, high += 4, low += 4)
        reg(n)->setUInt64Value((uint64_t{loadWord(high)} << 32) | loadWord(low));
    nextInstruction(pc);
}

} // namespace tavix::vm
