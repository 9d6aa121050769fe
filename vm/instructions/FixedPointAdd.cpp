// Fixed-point add and subtract, signed and logical, register loads with sign
// handling, and SW (long hexadecimal floating point, unnormalized).
// 32-bit forms write only the low word: bits 0-31 of the result register keep
// their value. Signed overflow sets condition code 3 and stores the wrapped
// result; the program mask is not consulted and nothing is interrupted.
#include "vm/Interpreter.h"

namespace tavix {

namespace {

// Wrapped 32-bit signed sum and whether the exact sum did not fit.
inline int32_t add32(int32_t a, int32_t b, bool& overflow) {
    const int64_t exact = int64_t{a} + int64_t{b};
    const int32_t result = static_cast<int32_t>(static_cast<uint32_t>(exact));
    overflow = exact != result;
    return result;
}

inline int32_t sub32(int32_t a, int32_t b, bool& overflow) {
    const int64_t exact = int64_t{a} - int64_t{b};
    const int32_t result = static_cast<int32_t>(static_cast<uint32_t>(exact));
    overflow = exact != result;
    return result;
}

inline int64_t add64(int64_t a, int64_t b, bool& overflow) {
    int64_t result;
    overflow = __builtin_add_overflow(a, b, &result);
    return result;
}

// Long HFP: sign bit, 7-bit characteristic, 56-bit fraction.
constexpr uint64_t kHfpFraction = 0x00FFFFFFFFFFFFFFull;

} // namespace

// ---- signed add and subtract

void Interpreter::executeAR(uint64_t pc, Register& r1, Register& r2) {
    traceRR(pc, "AR    ", r1, r2);
    bool overflow;
    const int32_t result = add32(r1.getInt32Value(), r2.getInt32Value(), overflow);
    r1.setInt32Value(result);
    setCCArith(result, overflow);
    nextInstruction(pc, 2);
}

void Interpreter::executeSR(uint64_t pc, Register& r1, Register& r2) {
    traceRR(pc, "SR    ", r1, r2);
    bool overflow;
    const int32_t result = sub32(r1.getInt32Value(), r2.getInt32Value(), overflow);
    r1.setInt32Value(result);
    setCCArith(result, overflow);
    nextInstruction(pc, 2);
}

void Interpreter::executeA(uint64_t pc, Register& r1, int64_t d2, Register& x2, Register& b2) {
    traceRX(pc, "A     ", r1, d2, x2, b2);
    bool overflow;
    const int32_t result = add32(r1.getInt32Value(), memory->getInt32Value(resolveAddress(x2, b2, d2)), overflow);
    r1.setInt32Value(result);
    setCCArith(result, overflow);
    nextInstruction(pc, 4);
}

void Interpreter::executeS(uint64_t pc, Register& r1, int64_t d2, Register& x2, Register& b2) {
    traceRX(pc, "S     ", r1, d2, x2, b2);
    bool overflow;
    const int32_t result = sub32(r1.getInt32Value(), memory->getInt32Value(resolveAddress(x2, b2, d2)), overflow);
    r1.setInt32Value(result);
    setCCArith(result, overflow);
    nextInstruction(pc, 4);
}

void Interpreter::executeAH(uint64_t pc, Register& r1, int64_t d2, Register& x2, Register& b2) {
    traceRX(pc, "AH    ", r1, d2, x2, b2);
    bool overflow;
    const int32_t result = add32(r1.getInt32Value(), memory->getInt16Value(resolveAddress(x2, b2, d2)), overflow);
    r1.setInt32Value(result);
    setCCArith(result, overflow);
    nextInstruction(pc, 4);
}

void Interpreter::executeSH(uint64_t pc, Register& r1, int64_t d2, Register& x2, Register& b2) {
    traceRX(pc, "SH    ", r1, d2, x2, b2);
    bool overflow;
    const int32_t result = sub32(r1.getInt32Value(), memory->getInt16Value(resolveAddress(x2, b2, d2)), overflow);
    r1.setInt32Value(result);
    setCCArith(result, overflow);
    nextInstruction(pc, 4);
}

void Interpreter::executeAHI(uint64_t pc, Register& r1, int16_t i2) {
    traceRI(pc, "AHI  ", r1, i2);
    bool overflow;
    const int32_t result = add32(r1.getInt32Value(), i2, overflow);
    r1.setInt32Value(result);
    setCCArith(result, overflow);
    nextInstruction(pc, 4);
}

void Interpreter::executeAGR(uint64_t pc, Register& r1, Register& r2) {
    traceRRE(pc, "AGR   ", r1, r2);
    bool overflow;
    const int64_t result = add64(r1.getInt64Value(), r2.getInt64Value(), overflow);
    r1.setInt64Value(result);
    setCCArith(result, overflow);
    nextInstruction(pc, 4);
}

void Interpreter::executeAGHI(uint64_t pc, Register& r1, int16_t i2) {
    traceRI(pc, "AGHI  ", r1, i2);
    bool overflow;
    const int64_t result = add64(r1.getInt64Value(), i2, overflow);
    r1.setInt64Value(result);
    setCCArith(result, overflow);
    nextInstruction(pc, 4);
}

// ---- logical add and subtract (for subtract, "carry" is the absence of a borrow)

void Interpreter::executeALR(uint64_t pc, Register& r1, Register& r2) {
    traceRR(pc, "ALR   ", r1, r2);
    const uint64_t sum = uint64_t{r1.getUInt32Value()} + r2.getUInt32Value();
    r1.setUInt32Value(static_cast<uint32_t>(sum));
    setCCLogical(static_cast<uint32_t>(sum) != 0, (sum >> 32) != 0);
    nextInstruction(pc, 2);
}

void Interpreter::executeSLR(uint64_t pc, Register& r1, Register& r2) {
    traceRR(pc, "SLR   ", r1, r2);
    const uint32_t a = r1.getUInt32Value();
    const uint32_t b = r2.getUInt32Value();
    const uint32_t result = a - b;
    r1.setUInt32Value(result);
    setCCLogical(result != 0, b <= a);
    nextInstruction(pc, 2);
}

void Interpreter::executeAL(uint64_t pc, Register& r1, int64_t d2, Register& x2, Register& b2) {
    traceRX(pc, "AL    ", r1, d2, x2, b2);
    const uint64_t sum = uint64_t{r1.getUInt32Value()} + memory->getUInt32Value(resolveAddress(x2, b2, d2));
    r1.setUInt32Value(static_cast<uint32_t>(sum));
    setCCLogical(static_cast<uint32_t>(sum) != 0, (sum >> 32) != 0);
    nextInstruction(pc, 4);
}

void Interpreter::executeSL(uint64_t pc, Register& r1, int64_t d2, Register& x2, Register& b2) {
    traceRX(pc, "SL    ", r1, d2, x2, b2);
    const uint32_t a = r1.getUInt32Value();
    const uint32_t b = memory->getUInt32Value(resolveAddress(x2, b2, d2));
    const uint32_t result = a - b;
    r1.setUInt32Value(result);
    setCCLogical(result != 0, b <= a);
    nextInstruction(pc, 4);
}

void Interpreter::executeALY(uint64_t pc, Register& r1, int64_t d2, Register& x2, Register& b2) {
    traceRXY(pc, "ALY  ", r1, d2, x2, b2);
    const uint64_t sum = uint64_t{r1.getUInt32Value()} + memory->getUInt32Value(resolveAddress(x2, b2, d2));
    r1.setUInt32Value(static_cast<uint32_t>(sum));
    setCCLogical(static_cast<uint32_t>(sum) != 0, (sum >> 32) != 0);
    nextInstruction(pc, 6);
}

void Interpreter::executeALGR(uint64_t pc, Register& r1, Register& r2) {
    traceRRE(pc, "ALGR  ", r1, r2);
    uint64_t result;
    const bool carry = __builtin_add_overflow(r1.getUInt64Value(), r2.getUInt64Value(), &result);
    r1.setUInt64Value(result);
    setCCLogical(result != 0, carry);
    nextInstruction(pc, 4);
}

void Interpreter::executeSLGR(uint64_t pc, Register& r1, Register& r2) {
    traceRRE(pc, "SLGR  ", r1, r2);
    const uint64_t a = r1.getUInt64Value();
    const uint64_t b = r2.getUInt64Value();
    const uint64_t result = a - b;
    r1.setUInt64Value(result);
    setCCLogical(result != 0, b <= a);
    nextInstruction(pc, 4);
}

// An incoming borrow when the condition code is 0 or 1.
void Interpreter::executeSLBGR(uint64_t pc, Register& r1, Register& r2) {
    traceRRE(pc, "SLBGR  ", r1, r2);
    const uint64_t a = r1.getUInt64Value();
    const uint64_t b = r2.getUInt64Value();
    const bool borrowIn = getCC() < 2;
    const uint64_t result = a - b - (borrowIn ? 1 : 0);
    // b + borrowIn > a, without forming b + borrowIn.
    const bool borrow = b > a || (borrowIn && b == a);
    r1.setUInt64Value(result);
    setCCLogical(result != 0, !borrow);
    nextInstruction(pc, 4);
}

void Interpreter::executeSLG(uint64_t pc, Register& r1, int64_t d2, Register& x2, Register& b2) {
    traceRXY(pc, "SLG  ", r1, d2, x2, b2);
    const uint64_t a = r1.getUInt64Value();
    const uint64_t b = memory->getUInt64Value(resolveAddress(x2, b2, d2));
    const uint64_t result = a - b;
    r1.setUInt64Value(result);
    setCCLogical(result != 0, b <= a);
    nextInstruction(pc, 6);
}

// ---- register loads

void Interpreter::executeLR(uint64_t pc, Register& r1, Register& r2) {
    traceRR(pc, "LR    ", r1, r2);
    r1.setUInt32Value(r2.getUInt32Value());
    nextInstruction(pc, 2);
}

void Interpreter::executeLTR(uint64_t pc, Register& r1, Register& r2) {
    traceRR(pc, "LTR   ", r1, r2);
    const int32_t value = r2.getInt32Value();
    r1.setInt32Value(value);
    setCCSigned(value);
    nextInstruction(pc, 2);
}

void Interpreter::executeLTGR(uint64_t pc, Register& r1, Register& r2) {
    traceRRE(pc, "LTGR  ", r1, r2);
    const int64_t value = r2.getInt64Value();
    r1.setInt64Value(value);
    setCCSigned(value);
    nextInstruction(pc, 4);
}

// -2^31 has no positive counterpart: its complement and absolute value stay -2^31.
void Interpreter::executeLCR(uint64_t pc, Register& r1, Register& r2) {
    traceRR(pc, "LCR   ", r1, r2);
    const int32_t value = r2.getInt32Value();
    const int32_t result = static_cast<int32_t>(0u - static_cast<uint32_t>(value));
    r1.setInt32Value(result);
    setCCArith(result, value == INT32_MIN);
    nextInstruction(pc, 2);
}

void Interpreter::executeLPR(uint64_t pc, Register& r1, Register& r2) {
    traceRR(pc, "LPR   ", r1, r2);
    const int32_t value = r2.getInt32Value();
    const int32_t result = value < 0 ? static_cast<int32_t>(0u - static_cast<uint32_t>(value)) : value;
    r1.setInt32Value(result);
    setCCArith(result, value == INT32_MIN);
    nextInstruction(pc, 2);
}

void Interpreter::executeLNR(uint64_t pc, Register& r1, Register& r2) {
    traceRR(pc, "LNR   ", r1, r2);
    const int32_t value = r2.getInt32Value();
    const int32_t result = value > 0 ? -value : value;
    r1.setInt32Value(result);
    setCCSigned(result);
    nextInstruction(pc, 2);
}

// ---- SW: floating-point register R1 minus the long HFP number at the address,
// unnormalized. The operand with the smaller characteristic loses the digits
// shifted out; a carry out of the fraction shifts the result right one digit
// and raises the characteristic. No exception is raised.
void Interpreter::executeSW(uint64_t pc, Register& r1, int64_t d2, Register& x2, Register& b2) {
    traceRX(pc, "SW    ", r1, d2, x2, b2);
    Register* fpr = dataArea->getFloatingPointRegister(r1.getRegNo());
    const uint64_t first = fpr->getUInt64Value();
    const uint64_t second = memory->getUInt64Value(resolveAddress(x2, b2, d2));

    const bool signA = (first >> 63) != 0;
    const bool signB = (second >> 63) != 0;
    const unsigned charA = static_cast<unsigned>(first >> 56) & 0x7F;
    const unsigned charB = static_cast<unsigned>(second >> 56) & 0x7F;
    uint64_t fracA = first & kHfpFraction;
    uint64_t fracB = second & kHfpFraction;

    unsigned characteristic = charA;
    if (charA > charB) {
        const unsigned digits = charA - charB;
        fracB = digits >= 14 ? 0 : fracB >> (4 * digits);
    } else if (charB > charA) {
        const unsigned digits = charB - charA;
        fracA = digits >= 14 ? 0 : fracA >> (4 * digits);
        characteristic = charB;
    }

    uint64_t fraction;
    bool sign;
    if (signA != signB) {
        fraction = fracA + fracB;
        sign = signA;
    } else if (fracA >= fracB) {
        fraction = fracA - fracB;
        sign = signA;
    } else {
        fraction = fracB - fracA;
        sign = !signB;
    }
    if (fraction > kHfpFraction) {
        fraction >>= 4;
        characteristic = (characteristic + 1) & 0x7F;
    }

    fpr->setUInt64Value((uint64_t{sign} << 63) | (uint64_t{characteristic} << 56) | fraction);
    setCC(fraction == 0 ? 0 : (sign ? 1 : 2));
    nextInstruction(pc, 4);
}

} // namespace tavix
