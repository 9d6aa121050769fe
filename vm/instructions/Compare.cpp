// Compare and test under mask: these set the condition code only. A compare
// gives 0 equal, 1 first operand low, 2 first operand high; the first operand
// is the one named first (the storage operand for CLI, CLIY and CLHHSI).
#include "vm/Interpreter.h"

namespace tavix::vm {

namespace {

// Test under mask: 0 no selected bit is one (a zero mask included), 3 all are,
// 1 mixed, or for the halfword forms 1/2 by the bit under the leftmost mask bit.
inline int testUnderMask(unsigned source, unsigned mask) {
    // The zero test has to come first: with mask 0 both tests hold, and the other order would
    // answer 3 instead of 0. Source 0x80 under mask 0xC0 selects 0x80, neither zero nor the whole
    // mask, so the result is 1.
    const unsigned selected = source & mask;
    if (selected == 0) return 0;
    if (selected == mask) return 3;
    return 1;
}

inline int testUnderMask16(uint16_t source, uint16_t mask) {
    const int cc = testUnderMask(source, mask);
    if (cc != 1) return cc;
    // Reached only for a mixed result, so the mask is nonzero, as __builtin_clz requires. The
    // count runs over the mask widened to 32 bits: 0x0180 has 23 leading zeros and 0x80000000 >>
    // 23 is 0x0100. Source 0x0100 then gives 2, source 0x0080 gives 1.
    const unsigned leftmost = 0x80000000u >> __builtin_clz(mask);
    return (source & leftmost) != 0 ? 2 : 1;
}

} // namespace

// ---- signed

void Interpreter::executeCR(InsnAt<I_INSTR_CR> pc, Register& r1, Register& r2) {
    setCCCompare(r1.getInt32Value(), r2.getInt32Value());
    nextInstruction(pc);
}

void Interpreter::executeC(InsnAt<I_INSTR_C> pc, Register& r1, int64_t d2, Register& x2, Register& b2) {
    setCCCompare(r1.getInt32Value(), memory->getInt32Value(resolveAddress(x2, b2, d2)));
    nextInstruction(pc);
}

void Interpreter::executeCH(InsnAt<I_INSTR_CH> pc, Register& r1, int64_t d2, Register& x2, Register& b2) {
    // The halfword is widened with its sign: a register holding 0 is high against storage X'FFFF',
    // which counts as -1.
    setCCCompare(r1.getInt32Value(), int32_t{memory->getInt16Value(resolveAddress(x2, b2, d2))});
    nextInstruction(pc);
}

void Interpreter::executeCHI(InsnAt<I_INSTR_CHI> pc, Register& r1, int16_t i2) {
    setCCCompare(r1.getInt32Value(), int32_t{i2});
    nextInstruction(pc);
}

void Interpreter::executeCGHI(InsnAt<I_INSTR_CGHI> pc, Register& r1, int16_t i2) {
    // The immediate is sign-extended to 64 bits and compared with the 64-bit register value, where
    // CHI uses the 32-bit one.
    setCCCompare(r1.getInt64Value(), int64_t{i2});
    nextInstruction(pc);
}

void Interpreter::executeCGR(InsnAt<I_INSTR_CGR> pc, Register& r1, Register& r2) {
    setCCCompare(r1.getInt64Value(), r2.getInt64Value());
    nextInstruction(pc);
}

void Interpreter::executeCG(InsnAt<I_INSTR_CG> pc, Register& r1, int64_t d2, Register& x2, Register& b2) {
    setCCCompare(r1.getInt64Value(), memory->getInt64Value(resolveAddress(x2, b2, d2)));
    nextInstruction(pc);
}

// ---- logical (unsigned)

void Interpreter::executeCLR(InsnAt<I_INSTR_CLR> pc, Register& r1, Register& r2) {
    // Unsigned reading of the operands: X'FFFFFFFF' against 1 is high here (2) but low in
    // executeCR (1).
    setCCCompare(r1.getUInt32Value(), r2.getUInt32Value());
    nextInstruction(pc);
}

void Interpreter::executeCL(InsnAt<I_INSTR_CL> pc, Register& r1, int64_t d2, Register& x2, Register& b2) {
    setCCCompare(r1.getUInt32Value(), memory->getUInt32Value(resolveAddress(x2, b2, d2)));
    nextInstruction(pc);
}

void Interpreter::executeCLY(InsnAt<I_INSTR_CLY> pc, Register& r1, int64_t d2, Register& x2, Register& b2) {
    setCCCompare(r1.getUInt32Value(), memory->getUInt32Value(resolveAddress(x2, b2, d2)));
    nextInstruction(pc);
}

void Interpreter::executeCLGR(InsnAt<I_INSTR_CLGR> pc, Register& r1, Register& r2) {
    setCCCompare(r1.getUInt64Value(), r2.getUInt64Value());
    nextInstruction(pc);
}

void Interpreter::executeCLG(InsnAt<I_INSTR_CLG> pc, Register& r1, int64_t d2, Register& x2, Register& b2) {
    setCCCompare(r1.getUInt64Value(), memory->getUInt64Value(resolveAddress(x2, b2, d2)));
    nextInstruction(pc);
}

void Interpreter::executeCLGFR(InsnAt<I_INSTR_CLGFR> pc, Register& r1, Register& r2) {
    // Only the second operand is narrowed: its 32-bit value is zero-extended, so a first operand
    // of 2^32 or more is high against any second one.
    setCCCompare(r1.getUInt64Value(), uint64_t{r2.getUInt32Value()});
    nextInstruction(pc);
}

void Interpreter::executeCLFI(InsnAt<I_INSTR_CLFI> pc, Register& r1, int32_t i2) {
    // The immediate arrives signed; the cast keeps its bits, so -1 takes part as 4294967295.
    setCCCompare(r1.getUInt32Value(), static_cast<uint32_t>(i2));
    nextInstruction(pc);
}

void Interpreter::executeCLI(InsnAt<I_INSTR_CLI> pc, int64_t d1, Register& b1, int8_t i2) {
    // An immediate of X'C1' arrives as -63; the cast turns it back into 193, in the same 0 to 255
    // range as the storage byte.
    setCCCompare(memory->getUInt8Value(resolveAddress(b1, d1)), static_cast<uint8_t>(i2));
    nextInstruction(pc);
}

void Interpreter::executeCLIY(InsnAt<I_INSTR_CLIY> pc, int64_t d1, Register& b1, int8_t i2) {
    setCCCompare(memory->getUInt8Value(resolveAddress(b1, d1)), static_cast<uint8_t>(i2));
    nextInstruction(pc);
}

void Interpreter::executeCLHHSI(InsnAt<I_INSTR_CLHHSI> pc, int64_t d1, Register& b1, int16_t i2) {
    setCCCompare(memory->getUInt16Value(resolveAddress(b1, d1)), static_cast<uint16_t>(i2));
    nextInstruction(pc);
}

// ---- test under mask

void Interpreter::executeTM(InsnAt<I_INSTR_TM> pc, int64_t d1, Register& b1, int8_t i2) {
    // The cast to uint8_t must precede the widening to unsigned. Mask X'80' arrives as -128 and
    // would otherwise become 0xFFFFFF80, which a single source byte can never match in full, so
    // result 3 would be lost.
    setCC(testUnderMask(memory->getUInt8Value(resolveAddress(b1, d1)), static_cast<uint8_t>(i2)));
    nextInstruction(pc);
}

void Interpreter::executeTMY(InsnAt<I_INSTR_TMY> pc, int64_t d1, Register& b1, int8_t i2) {
    setCC(testUnderMask(memory->getUInt8Value(resolveAddress(b1, d1)), static_cast<uint8_t>(i2)));
    nextInstruction(pc);
}

void Interpreter::executeTMLH(InsnAt<I_INSTR_TMLH> pc, Register& r1, int16_t i2) {
    // The shift leaves the upper halfword of the 32-bit value; executeTMLL tests the lower one.
    setCC(testUnderMask16(static_cast<uint16_t>(r1.getUInt32Value() >> 16), static_cast<uint16_t>(i2)));
    nextInstruction(pc);
}

void Interpreter::executeTMLL(InsnAt<I_INSTR_TMLL> pc, Register& r1, int16_t i2) {
    setCC(testUnderMask16(r1.getUInt16Value(), static_cast<uint16_t>(i2)));
    nextInstruction(pc);
}

} // namespace tavix::vm
