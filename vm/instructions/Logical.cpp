// AND, OR and exclusive OR. The condition code is 0 when the stored result is
// zero at the instruction's width, 1 otherwise; for the halfword-immediate
// forms the width is the whole 64-bit register, not the 16-bit field.
#include "vm/Interpreter.h"

namespace tavix {

namespace {

// The 16-bit immediate in the field that starts `shift` bits from the right.
inline uint64_t field(int16_t i2, unsigned shift) {
    return uint64_t{static_cast<uint16_t>(i2)} << shift;
}

// AND mask: the immediate in the field, ones everywhere else.
inline uint64_t andMask(int16_t i2, unsigned shift) {
    return field(i2, shift) | ~(uint64_t{0xFFFF} << shift);
}

} // namespace

// ---- registers and storage, 32 bits (low word only) and 64 bits

void Interpreter::executeNR(uint64_t pc, Register& r1, Register& r2) {
    traceRR(pc, "NR    ", r1, r2);
    r1.setUInt32Value(r1.getUInt32Value() & r2.getUInt32Value());
    setCC(r1.getUInt32Value() != 0);
    nextInstruction(pc, 2);
}

void Interpreter::executeOR(uint64_t pc, Register& r1, Register& r2) {
    traceRR(pc, "OR    ", r1, r2);
    r1.setUInt32Value(r1.getUInt32Value() | r2.getUInt32Value());
    setCC(r1.getUInt32Value() != 0);
    nextInstruction(pc, 2);
}

void Interpreter::executeXR(uint64_t pc, Register& r1, Register& r2) {
    traceRR(pc, "XR    ", r1, r2);
    r1.setUInt32Value(r1.getUInt32Value() ^ r2.getUInt32Value());
    setCC(r1.getUInt32Value() != 0);
    nextInstruction(pc, 2);
}

void Interpreter::executeN(uint64_t pc, Register& r1, int64_t d2, Register& x2, Register& b2) {
    traceRX(pc, "N     ", r1, d2, x2, b2);
    r1.setUInt32Value(r1.getUInt32Value() & memory->getUInt32Value(resolveAddress(x2, b2, d2)));
    setCC(r1.getUInt32Value() != 0);
    nextInstruction(pc, 4);
}

void Interpreter::executeO(uint64_t pc, Register& r1, int64_t d2, Register& x2, Register& b2) {
    traceRX(pc, "O     ", r1, d2, x2, b2);
    r1.setUInt32Value(r1.getUInt32Value() | memory->getUInt32Value(resolveAddress(x2, b2, d2)));
    setCC(r1.getUInt32Value() != 0);
    nextInstruction(pc, 4);
}

void Interpreter::executeX(uint64_t pc, Register& r1, int64_t d2, Register& x2, Register& b2) {
    traceRX(pc, "X     ", r1, d2, x2, b2);
    r1.setUInt32Value(r1.getUInt32Value() ^ memory->getUInt32Value(resolveAddress(x2, b2, d2)));
    setCC(r1.getUInt32Value() != 0);
    nextInstruction(pc, 4);
}

void Interpreter::executeNGR(uint64_t pc, Register& r1, Register& r2) {
    traceRRE(pc, "NGR  ", r1, r2);
    r1.setUInt64Value(r1.getUInt64Value() & r2.getUInt64Value());
    setCC(r1.getUInt64Value() != 0);
    nextInstruction(pc, 4);
}

void Interpreter::executeXGR(uint64_t pc, Register& r1, Register& r2) {
    traceRRE(pc, "XGR   ", r1, r2);
    r1.setUInt64Value(r1.getUInt64Value() ^ r2.getUInt64Value());
    setCC(r1.getUInt64Value() != 0);
    nextInstruction(pc, 4);
}

void Interpreter::executeNG(uint64_t pc, Register& r1, int64_t d2, Register& x2, Register& b2) {
    traceRXY(pc, "NG    ", r1, d2, x2, b2);
    r1.setUInt64Value(r1.getUInt64Value() & memory->getUInt64Value(resolveAddress(x2, b2, d2)));
    setCC(r1.getUInt64Value() != 0);
    nextInstruction(pc, 6);
}

void Interpreter::executeXG(uint64_t pc, Register& r1, int64_t d2, Register& x2, Register& b2) {
    traceRXY(pc, "XG   ", r1, d2, x2, b2);
    r1.setUInt64Value(r1.getUInt64Value() ^ memory->getUInt64Value(resolveAddress(x2, b2, d2)));
    setCC(r1.getUInt64Value() != 0);
    nextInstruction(pc, 6);
}

// ---- storage byte with an immediate byte

void Interpreter::executeNI(uint64_t pc, int64_t d1, Register& b1, int8_t i2) {
    traceSI(pc, "NI    ", d1, b1, i2);
    const uint64_t addr = resolveAddress(b1, d1);
    const uint8_t result = memory->getUInt8Value(addr) & static_cast<uint8_t>(i2);
    memory->setUInt8Value(addr, result);
    setCC(result != 0);
    nextInstruction(pc, 4);
}

void Interpreter::executeOI(uint64_t pc, int64_t d1, Register& b1, int8_t i2) {
    traceSI(pc, "OI    ", d1, b1, i2);
    const uint64_t addr = resolveAddress(b1, d1);
    const uint8_t result = memory->getUInt8Value(addr) | static_cast<uint8_t>(i2);
    memory->setUInt8Value(addr, result);
    setCC(result != 0);
    nextInstruction(pc, 4);
}

void Interpreter::executeXI(uint64_t pc, int64_t d1, Register& b1, int8_t i2) {
    traceSI(pc, "XI    ", d1, b1, i2);
    const uint64_t addr = resolveAddress(b1, d1);
    const uint8_t result = memory->getUInt8Value(addr) ^ static_cast<uint8_t>(i2);
    memory->setUInt8Value(addr, result);
    setCC(result != 0);
    nextInstruction(pc, 4);
}

void Interpreter::executeOIY(uint64_t pc, int64_t d1, Register& b1, int8_t i2) {
    traceSIY(pc, "OIY   ", d1, b1, i2);
    const uint64_t addr = resolveAddress(b1, d1);
    const uint8_t result = memory->getUInt8Value(addr) | static_cast<uint8_t>(i2);
    memory->setUInt8Value(addr, result);
    setCC(result != 0);
    nextInstruction(pc, 6);
}

// ---- halfword immediate into a 16-bit field (condition code of all 64 bits)

void Interpreter::executeNIHH(uint64_t pc, Register& r1, int16_t i2) {
    traceRI(pc, "NIHH  ", r1, i2);
    r1.setUInt64Value(r1.getUInt64Value() & andMask(i2, 48));
    setCC(r1.getUInt64Value() != 0);
    nextInstruction(pc, 4);
}

void Interpreter::executeNILH(uint64_t pc, Register& r1, int16_t i2) {
    traceRI(pc, "NILH  ", r1, i2);
    r1.setUInt64Value(r1.getUInt64Value() & andMask(i2, 16));
    setCC(r1.getUInt64Value() != 0);
    nextInstruction(pc, 4);
}

void Interpreter::executeNILL(uint64_t pc, Register& r1, int16_t i2) {
    traceRI(pc, "NILL  ", r1, i2);
    r1.setUInt64Value(r1.getUInt64Value() & andMask(i2, 0));
    setCC(r1.getUInt64Value() != 0);
    nextInstruction(pc, 4);
}

void Interpreter::executeOIHH(uint64_t pc, Register& r1, int16_t i2) {
    traceRI(pc, "OIHH  ", r1, i2);
    r1.setUInt64Value(r1.getUInt64Value() | field(i2, 48));
    setCC(r1.getUInt64Value() != 0);
    nextInstruction(pc, 4);
}

void Interpreter::executeOIHL(uint64_t pc, Register& r1, int16_t i2) {
    traceRI(pc, "OIHL  ", r1, i2);
    r1.setUInt64Value(r1.getUInt64Value() | field(i2, 32));
    setCC(r1.getUInt64Value() != 0);
    nextInstruction(pc, 4);
}

void Interpreter::executeOILH(uint64_t pc, Register& r1, int16_t i2) {
    traceRI(pc, "OILH  ", r1, i2);
    r1.setUInt64Value(r1.getUInt64Value() | field(i2, 16));
    setCC(r1.getUInt64Value() != 0);
    nextInstruction(pc, 4);
}

void Interpreter::executeOILL(uint64_t pc, Register& r1, int16_t i2) {
    traceRI(pc, "OILL  ", r1, i2);
    r1.setUInt64Value(r1.getUInt64Value() | field(i2, 0));
    setCC(r1.getUInt64Value() != 0);
    nextInstruction(pc, 4);
}

} // namespace tavix
