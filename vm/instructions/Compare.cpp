// Compare and test under mask: these set the condition code only. A compare
// gives 0 equal, 1 first operand low, 2 first operand high; the first operand
// is the one named first (the storage operand for CLI, CLIY and CLHHSI).
#include "vm/Interpreter.h"

namespace tavix {

namespace {

// Test under mask: 0 no selected bit is one (a zero mask included), 3 all are,
// 1 mixed, or for the halfword forms 1/2 by the bit under the leftmost mask bit.
inline int testUnderMask(unsigned source, unsigned mask) {
    const unsigned selected = source & mask;
    if (selected == 0) return 0;
    if (selected == mask) return 3;
    return 1;
}

inline int testUnderMask16(uint16_t source, uint16_t mask) {
    const int cc = testUnderMask(source, mask);
    if (cc != 1) return cc;
    const unsigned leftmost = 0x80000000u >> __builtin_clz(mask);
    return (source & leftmost) != 0 ? 2 : 1;
}

} // namespace

// ---- signed

void Interpreter::executeCR(uint64_t pc, Register& r1, Register& r2) {
    traceRR(pc, "CR    ", r1, r2);
    setCCCompare(r1.getInt32Value(), r2.getInt32Value());
    nextInstruction(pc, 2);
}

void Interpreter::executeC(uint64_t pc, Register& r1, int64_t d2, Register& x2, Register& b2) {
    traceRX(pc, "C     ", r1, d2, x2, b2);
    setCCCompare(r1.getInt32Value(), memory->getInt32Value(resolveAddress(x2, b2, d2)));
    nextInstruction(pc, 4);
}

void Interpreter::executeCH(uint64_t pc, Register& r1, int64_t d2, Register& x2, Register& b2) {
    traceRX(pc, "CH    ", r1, d2, x2, b2);
    setCCCompare(r1.getInt32Value(), int32_t{memory->getInt16Value(resolveAddress(x2, b2, d2))});
    nextInstruction(pc, 4);
}

void Interpreter::executeCHI(uint64_t pc, Register& r1, int16_t i2) {
    traceRI(pc, "CHI  ", r1, i2);
    setCCCompare(r1.getInt32Value(), int32_t{i2});
    nextInstruction(pc, 4);
}

void Interpreter::executeCGHI(uint64_t pc, Register& r1, int16_t i2) {
    traceRI(pc, "CGHI  ", r1, i2);
    setCCCompare(r1.getInt64Value(), int64_t{i2});
    nextInstruction(pc, 4);
}

void Interpreter::executeCGR(uint64_t pc, Register& r1, Register& r2) {
    traceRRE(pc, "CGR   ", r1, r2);
    setCCCompare(r1.getInt64Value(), r2.getInt64Value());
    nextInstruction(pc, 4);
}

void Interpreter::executeCG(uint64_t pc, Register& r1, int64_t d2, Register& x2, Register& b2) {
    traceRXY(pc, "CG    ", r1, d2, x2, b2);
    setCCCompare(r1.getInt64Value(), memory->getInt64Value(resolveAddress(x2, b2, d2)));
    nextInstruction(pc, 6);
}

// ---- logical (unsigned)

void Interpreter::executeCLR(uint64_t pc, Register& r1, Register& r2) {
    traceRR(pc, "CLR   ", r1, r2);
    setCCCompare(r1.getUInt32Value(), r2.getUInt32Value());
    nextInstruction(pc, 2);
}

void Interpreter::executeCL(uint64_t pc, Register& r1, int64_t d2, Register& x2, Register& b2) {
    traceRX(pc, "CL    ", r1, d2, x2, b2);
    setCCCompare(r1.getUInt32Value(), memory->getUInt32Value(resolveAddress(x2, b2, d2)));
    nextInstruction(pc, 4);
}

void Interpreter::executeCLY(uint64_t pc, Register& r1, int64_t d2, Register& x2, Register& b2) {
    traceRXY(pc, "CLY    ", r1, d2, x2, b2);
    setCCCompare(r1.getUInt32Value(), memory->getUInt32Value(resolveAddress(x2, b2, d2)));
    nextInstruction(pc, 6);
}

void Interpreter::executeCLGR(uint64_t pc, Register& r1, Register& r2) {
    traceRRE(pc, "CLGR  ", r1, r2);
    setCCCompare(r1.getUInt64Value(), r2.getUInt64Value());
    nextInstruction(pc, 4);
}

void Interpreter::executeCLG(uint64_t pc, Register& r1, int64_t d2, Register& x2, Register& b2) {
    traceRXY(pc, "CLG    ", r1, d2, x2, b2);
    setCCCompare(r1.getUInt64Value(), memory->getUInt64Value(resolveAddress(x2, b2, d2)));
    nextInstruction(pc, 6);
}

void Interpreter::executeCLGFR(uint64_t pc, Register& r1, Register& r2) {
    traceRRE(pc, "CLGFR ", r1, r2);
    setCCCompare(r1.getUInt64Value(), uint64_t{r2.getUInt32Value()});
    nextInstruction(pc, 4);
}

void Interpreter::executeCLFI(uint64_t pc, Register& r1, int32_t i2) {
    traceRIL(pc, "CLFI  ", r1, i2);
    setCCCompare(r1.getUInt32Value(), static_cast<uint32_t>(i2));
    nextInstruction(pc, 6);
}

void Interpreter::executeCLI(uint64_t pc, int64_t d1, Register& b1, int8_t i2) {
    traceSI(pc, "CLI   ", d1, b1, i2);
    setCCCompare(memory->getUInt8Value(resolveAddress(b1, d1)), static_cast<uint8_t>(i2));
    nextInstruction(pc, 4);
}

void Interpreter::executeCLIY(uint64_t pc, int64_t d1, Register& b1, int8_t i2) {
    traceSIY(pc, "CLIY  ", d1, b1, i2);
    setCCCompare(memory->getUInt8Value(resolveAddress(b1, d1)), static_cast<uint8_t>(i2));
    nextInstruction(pc, 6);
}

void Interpreter::executeCLHHSI(uint64_t pc, int64_t d1, Register& b1, int16_t i2) {
    traceSIL(pc, "CLHHSI", d1, b1, i2);
    setCCCompare(memory->getUInt16Value(resolveAddress(b1, d1)), static_cast<uint16_t>(i2));
    nextInstruction(pc, 6);
}

// ---- test under mask

void Interpreter::executeTM(uint64_t pc, int64_t d1, Register& b1, int8_t i2) {
    traceSI(pc, "TM    ", d1, b1, i2);
    setCC(testUnderMask(memory->getUInt8Value(resolveAddress(b1, d1)), static_cast<uint8_t>(i2)));
    nextInstruction(pc, 4);
}

void Interpreter::executeTMY(uint64_t pc, int64_t d1, Register& b1, int8_t i2) {
    traceSIY(pc, "TMY   ", d1, b1, i2);
    setCC(testUnderMask(memory->getUInt8Value(resolveAddress(b1, d1)), static_cast<uint8_t>(i2)));
    nextInstruction(pc, 6);
}

void Interpreter::executeTMLH(uint64_t pc, Register& r1, int16_t i2) {
    traceRI(pc, "TMLH   ", r1, i2);
    setCC(testUnderMask16(static_cast<uint16_t>(r1.getUInt32Value() >> 16), static_cast<uint16_t>(i2)));
    nextInstruction(pc, 4);
}

void Interpreter::executeTMLL(uint64_t pc, Register& r1, int16_t i2) {
    traceRI(pc, "TMLL   ", r1, i2);
    setCC(testUnderMask16(r1.getUInt16Value(), static_cast<uint16_t>(i2)));
    nextInstruction(pc, 4);
}

} // namespace tavix
