// Fixed-point multiply and divide. No condition code changes; overflow and an
// oversized quotient are truncated silently. The pair forms end the run on an
// odd first register (before any operand is read), the divides on a zero
// divisor. Products and quotients are formed exactly in wider types, so the
// host never overflows or traps.
#include "vm/Interpreter.h"
#include "vm/instructions/RegisterPair.h"

namespace tavix {

namespace {

// Signed 64-by-32 division of the pair: remainder to the even register,
// the low word of the quotient to the odd one. -2^63 / -1 gives 0 and 0.
inline void divideSigned(Register& even, Register& odd, int32_t divisor) {
    const int64_t dividend = static_cast<int64_t>(pairValue(even, odd));
    int64_t quotient = 0;
    int64_t remainder = 0;
    if (!(divisor == -1 && dividend == INT64_MIN)) {
        quotient = dividend / divisor;
        remainder = dividend % divisor;
    }
    even.setUInt32Value(static_cast<uint32_t>(remainder));
    odd.setUInt32Value(static_cast<uint32_t>(quotient));
}

inline void divideLogical(Register& even, Register& odd, uint32_t divisor) {
    const uint64_t dividend = pairValue(even, odd);
    even.setUInt32Value(static_cast<uint32_t>(dividend % divisor));
    odd.setUInt32Value(static_cast<uint32_t>(dividend / divisor));
}

// 128-by-64 logical division: all of the even register is the high half.
inline void divideLogical128(Register& even, Register& odd, uint64_t divisor) {
    const unsigned __int128 dividend =
        (static_cast<unsigned __int128>(even.getUInt64Value()) << 64) | odd.getUInt64Value();
    even.setUInt64Value(static_cast<uint64_t>(dividend % divisor));
    odd.setUInt64Value(static_cast<uint64_t>(dividend / divisor));
}

} // namespace

// ---- multiply

void Interpreter::executeMR(uint64_t pc, Register& r1Even, Register& r2) {
    traceRR(pc, "MR    ", r1Even, r2);
    requireEvenRegister(r1Even, *logger);
    Register& odd = *reg(r1Even.getRegNo() + 1u);
    const int64_t product = int64_t{odd.getInt32Value()} * r2.getInt32Value();
    setPairValue(r1Even, odd, static_cast<uint64_t>(product));
    nextInstruction(pc, 2);
}

void Interpreter::executeM(uint64_t pc, Register& r1Even, int64_t d2, Register& x2, Register& b2) {
    traceRX(pc, "M     ", r1Even, d2, x2, b2);
    requireEvenRegister(r1Even, *logger);
    Register& odd = *reg(r1Even.getRegNo() + 1u);
    const int64_t product = int64_t{odd.getInt32Value()} * memory->getInt32Value(resolveAddress(x2, b2, d2));
    setPairValue(r1Even, odd, static_cast<uint64_t>(product));
    nextInstruction(pc, 4);
}

void Interpreter::executeML(uint64_t pc, Register& r1, int64_t d2, Register& x2, Register& b2) {
    traceRXY(pc, "ML    ", r1, d2, x2, b2);
    requireEvenRegister(r1, *logger);
    Register& odd = *reg(r1.getRegNo() + 1u);
    const uint64_t product = uint64_t{odd.getUInt32Value()} * memory->getUInt32Value(resolveAddress(x2, b2, d2));
    setPairValue(r1, odd, product);
    nextInstruction(pc, 6);
}

void Interpreter::executeMSR(uint64_t pc, Register& r1, Register& r2) {
    traceRRE(pc, "MSR  ", r1, r2);
    r1.setUInt32Value(r1.getUInt32Value() * r2.getUInt32Value());
    nextInstruction(pc, 4);
}

void Interpreter::executeMH(uint64_t pc, Register& r1, int64_t d2, Register& x2, Register& b2) {
    traceRX(pc, "MH    ", r1, d2, x2, b2);
    const int16_t factor = memory->getInt16Value(resolveAddress(x2, b2, d2));
    r1.setUInt32Value(r1.getUInt32Value() * static_cast<uint32_t>(int32_t{factor}));
    nextInstruction(pc, 4);
}

void Interpreter::executeMHI(uint64_t pc, Register& r1, int16_t i2) {
    traceRI(pc, "MHI  ", r1, i2);
    r1.setUInt32Value(r1.getUInt32Value() * static_cast<uint32_t>(int32_t{i2}));
    nextInstruction(pc, 4);
}

void Interpreter::executeMSGF(uint64_t pc, Register& r1, int64_t d2, Register& x2, Register& b2) {
    traceRXY(pc, "MSGF  ", r1, d2, x2, b2);
    const int32_t factor = memory->getInt32Value(resolveAddress(x2, b2, d2));
    r1.setUInt64Value(r1.getUInt64Value() * static_cast<uint64_t>(int64_t{factor}));
    nextInstruction(pc, 6);
}

// ---- divide

void Interpreter::executeDR(uint64_t pc, Register& r1Even, Register& r2) {
    traceRR(pc, "DR    ", r1Even, r2);
    requireEvenRegister(r1Even, *logger);
    const int32_t divisor = r2.getInt32Value();
    if (divisor == 0) divideByZero(*logger);
    divideSigned(r1Even, *reg(r1Even.getRegNo() + 1u), divisor);
    nextInstruction(pc, 2);
}

void Interpreter::executeD(uint64_t pc, Register& r1Even, int64_t d2, Register& x2, Register& b2) {
    traceRX(pc, "D     ", r1Even, d2, x2, b2);
    requireEvenRegister(r1Even, *logger);
    const int32_t divisor = memory->getInt32Value(resolveAddress(x2, b2, d2));
    if (divisor == 0) divideByZero(*logger);
    divideSigned(r1Even, *reg(r1Even.getRegNo() + 1u), divisor);
    nextInstruction(pc, 4);
}

void Interpreter::executeDLR(uint64_t pc, Register& r1, Register& r2) {
    traceRRE(pc, "DLR   ", r1, r2);
    requireEvenRegister(r1, *logger);
    const uint32_t divisor = r2.getUInt32Value();
    if (divisor == 0) divideByZero(*logger);
    divideLogical(r1, *reg(r1.getRegNo() + 1u), divisor);
    nextInstruction(pc, 4);
}

void Interpreter::executeDL(uint64_t pc, Register& r1, int64_t d2, Register& x2, Register& b2) {
    traceRXY(pc, "DL    ", r1, d2, x2, b2);
    requireEvenRegister(r1, *logger);
    const uint32_t divisor = memory->getUInt32Value(resolveAddress(x2, b2, d2));
    if (divisor == 0) divideByZero(*logger);
    divideLogical(r1, *reg(r1.getRegNo() + 1u), divisor);
    nextInstruction(pc, 6);
}

void Interpreter::executeDLGR(uint64_t pc, Register& r1, Register& r2) {
    traceRRE(pc, "DLGR  ", r1, r2);
    requireEvenRegister(r1, *logger);
    const uint64_t divisor = r2.getUInt64Value();
    if (divisor == 0) divideByZero(*logger);
    divideLogical128(r1, *reg(r1.getRegNo() + 1u), divisor);
    nextInstruction(pc, 4);
}

void Interpreter::executeDLG(uint64_t pc, Register& r1, int64_t d2, Register& x2, Register& b2) {
    traceRXY(pc, "DLG   ", r1, d2, x2, b2);
    requireEvenRegister(r1, *logger);
    const uint64_t divisor = memory->getUInt64Value(resolveAddress(x2, b2, d2));
    if (divisor == 0) divideByZero(*logger);
    divideLogical128(r1, *reg(r1.getRegNo() + 1u), divisor);
    nextInstruction(pc, 6);
}

} // namespace tavix
