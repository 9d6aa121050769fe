// Fixed-point add and subtract, signed and logical, register loads with sign
// handling, and SW (long hexadecimal floating point, unnormalized).
// 32-bit forms write only the low word: bits 0-31 of the result register keep
// their value. Signed overflow sets condition code 3 and stores the wrapped
// result; the program mask is not consulted and nothing is interrupted.
#include "vm/Interpreter.h"

namespace tavix::vm {

namespace {

// Wrapped 32-bit signed sum and whether the exact sum did not fit.
inline int32_t add32(int32_t a, int32_t b, bool& overflow) {
    // Two 32-bit operands cannot overflow a 64-bit sum, so this value is exact and can serve as
    // the reference for the overflow test below.
    const int64_t exact = int64_t{a} + int64_t{b};
    // Going through uint32_t keeps the low 32 bits: X'7FFFFFFF' + 1 is 2147483648 exactly, comes
    // out as -2147483648, and the two differ, so overflow is reported.
    const int32_t result = static_cast<int32_t>(static_cast<uint32_t>(exact));
    overflow = exact != result;
    return result;
}

// Forms the difference directly instead of adding -b, since -b does not exist for b = -2^31. 0 -
// (-2^31) is 2^31 exactly, wraps to -2^31 and reports overflow.
inline int32_t sub32(int32_t a, int32_t b, bool& overflow) {
    const int64_t exact = int64_t{a} - int64_t{b};
    const int32_t result = static_cast<int32_t>(static_cast<uint32_t>(exact));
    overflow = exact != result;
    return result;
}

inline int64_t add64(int64_t a, int64_t b, bool& overflow) {
    int64_t result;
    // There is no wider standard type to hold the exact sum here. The builtin stores the wrapped
    // sum in any case and returns whether the exact one did not fit.
    overflow = __builtin_add_overflow(a, b, &result);
    return result;
}

// Long HFP: sign bit, 7-bit characteristic, 56-bit fraction.
constexpr uint64_t kHfpFraction = 0x00FFFFFFFFFFFFFFull;

} // namespace

// ---- signed add and subtract

void Interpreter::executeAR(InsnAt<I_INSTR_AR> pc, Register& r1, Register& r2) {
    bool overflow;
    const int32_t result = add32(r1.getInt32Value(), r2.getInt32Value(), overflow);
    r1.setInt32Value(result);
    // The sign of a wrapped result is misleading (two large positive operands give a negative
    // one), so the overflow flag has to go along with it.
    setCCArith(result, overflow);
    nextInstruction(pc);
}

void Interpreter::executeSR(InsnAt<I_INSTR_SR> pc, Register& r1, Register& r2) {
    bool overflow;
    // Both operands are read before R1 is written, so R1 and R2 may name the same register; the
    // low word then becomes zero without overflow.
    const int32_t result = sub32(r1.getInt32Value(), r2.getInt32Value(), overflow);
    r1.setInt32Value(result);
    setCCArith(result, overflow);
    nextInstruction(pc);
}

void Interpreter::executeA(InsnAt<I_INSTR_A> pc, Register& r1, int64_t d2, Register& x2, Register& b2) {
    bool overflow;
    // The address is resolved before R1 changes, so R1 may also serve as the index or base
    // register of its own storage operand.
    const int32_t result = add32(r1.getInt32Value(), memory->getInt32Value(resolveAddress(x2, b2, d2)), overflow);
    r1.setInt32Value(result);
    setCCArith(result, overflow);
    nextInstruction(pc);
}

void Interpreter::executeS(InsnAt<I_INSTR_S> pc, Register& r1, int64_t d2, Register& x2, Register& b2) {
    bool overflow;
    const int32_t result = sub32(r1.getInt32Value(), memory->getInt32Value(resolveAddress(x2, b2, d2)), overflow);
    r1.setInt32Value(result);
    setCCArith(result, overflow);
    nextInstruction(pc);
}

void Interpreter::executeAH(InsnAt<I_INSTR_AH> pc, Register& r1, int64_t d2, Register& x2, Register& b2) {
    bool overflow;
    // The halfword is widened with its sign: X'FFFF' in storage adds -1, not 65535.
    const int32_t result = add32(r1.getInt32Value(), memory->getInt16Value(resolveAddress(x2, b2, d2)), overflow);
    r1.setInt32Value(result);
    setCCArith(result, overflow);
    nextInstruction(pc);
}

void Interpreter::executeSH(InsnAt<I_INSTR_SH> pc, Register& r1, int64_t d2, Register& x2, Register& b2) {
    bool overflow;
    // The halfword is signed here too, so subtracting X'FFFF' raises the register by 1.
    const int32_t result = sub32(r1.getInt32Value(), memory->getInt16Value(resolveAddress(x2, b2, d2)), overflow);
    r1.setInt32Value(result);
    setCCArith(result, overflow);
    nextInstruction(pc);
}

void Interpreter::executeAHI(InsnAt<I_INSTR_AHI> pc, Register& r1, int16_t i2) {
    bool overflow;
    const int32_t result = add32(r1.getInt32Value(), i2, overflow);
    r1.setInt32Value(result);
    setCCArith(result, overflow);
    nextInstruction(pc);
}

void Interpreter::executeAGR(InsnAt<I_INSTR_AGR> pc, Register& r1, Register& r2) {
    bool overflow;
    // The 64-bit forms use and replace the whole register, and overflow is judged at 64 bits: a
    // sum beyond 2^31 is no overflow here.
    const int64_t result = add64(r1.getInt64Value(), r2.getInt64Value(), overflow);
    r1.setInt64Value(result);
    setCCArith(result, overflow);
    nextInstruction(pc);
}

void Interpreter::executeAGHI(InsnAt<I_INSTR_AGHI> pc, Register& r1, int16_t i2) {
    bool overflow;
    // The immediate is sign-extended to 64 bits on the call, so a negative one borrows through the
    // high word as well.
    const int64_t result = add64(r1.getInt64Value(), i2, overflow);
    r1.setInt64Value(result);
    setCCArith(result, overflow);
    nextInstruction(pc);
}

// ---- logical add and subtract (for subtract, "carry" is the absence of a borrow)

void Interpreter::executeALR(InsnAt<I_INSTR_ALR> pc, Register& r1, Register& r2) {
    // Adding in 64 bits leaves the carry visible in the upper half: X'FFFFFFFF' + 1 gives
    // X'100000000', a zero low word with a carry.
    const uint64_t sum = uint64_t{r1.getUInt32Value()} + r2.getUInt32Value();
    r1.setUInt32Value(static_cast<uint32_t>(sum));
    setCCLogical(static_cast<uint32_t>(sum) != 0, (sum >> 32) != 0);
    nextInstruction(pc);
}

void Interpreter::executeSLR(InsnAt<I_INSTR_SLR> pc, Register& r1, Register& r2) {
    const uint32_t a = r1.getUInt32Value();
    const uint32_t b = r2.getUInt32Value();
    // Unsigned subtraction wraps by definition: 3 - 5 gives X'FFFFFFFE'. Comparing the operands
    // then tells the borrow, which the wrapped result alone does not show.
    const uint32_t result = a - b;
    r1.setUInt32Value(result);
    // Equal operands need no borrow, so b <= a counts as a carry; a zero result of this
    // instruction therefore comes with a carry each time.
    setCCLogical(result != 0, b <= a);
    nextInstruction(pc);
}

void Interpreter::executeAL(InsnAt<I_INSTR_AL> pc, Register& r1, int64_t d2, Register& x2, Register& b2) {
    const uint64_t sum = uint64_t{r1.getUInt32Value()} + memory->getUInt32Value(resolveAddress(x2, b2, d2));
    r1.setUInt32Value(static_cast<uint32_t>(sum));
    setCCLogical(static_cast<uint32_t>(sum) != 0, (sum >> 32) != 0);
    nextInstruction(pc);
}

void Interpreter::executeSL(InsnAt<I_INSTR_SL> pc, Register& r1, int64_t d2, Register& x2, Register& b2) {
    const uint32_t a = r1.getUInt32Value();
    const uint32_t b = memory->getUInt32Value(resolveAddress(x2, b2, d2));
    const uint32_t result = a - b;
    r1.setUInt32Value(result);
    setCCLogical(result != 0, b <= a);
    nextInstruction(pc);
}

void Interpreter::executeALY(InsnAt<I_INSTR_ALY> pc, Register& r1, int64_t d2, Register& x2, Register& b2) {
    // Same computation as AL; the displacement arrives already decoded in d2, so the instruction
    // format makes no difference here.
    const uint64_t sum = uint64_t{r1.getUInt32Value()} + memory->getUInt32Value(resolveAddress(x2, b2, d2));
    r1.setUInt32Value(static_cast<uint32_t>(sum));
    setCCLogical(static_cast<uint32_t>(sum) != 0, (sum >> 32) != 0);
    nextInstruction(pc);
}

void Interpreter::executeALGR(InsnAt<I_INSTR_ALGR> pc, Register& r1, Register& r2) {
    uint64_t result;
    // The carry out of a 64-bit sum has no spare bit to land in, so the builtin reports it; its
    // operands are unsigned, which makes this a carry and not a signed overflow.
    const bool carry = __builtin_add_overflow(r1.getUInt64Value(), r2.getUInt64Value(), &result);
    r1.setUInt64Value(result);
    setCCLogical(result != 0, carry);
    nextInstruction(pc);
}

void Interpreter::executeSLGR(InsnAt<I_INSTR_SLGR> pc, Register& r1, Register& r2) {
    const uint64_t a = r1.getUInt64Value();
    const uint64_t b = r2.getUInt64Value();
    const uint64_t result = a - b;
    r1.setUInt64Value(result);
    setCCLogical(result != 0, b <= a);
    nextInstruction(pc);
}

// An incoming borrow when the condition code is 0 or 1.
void Interpreter::executeSLBGR(InsnAt<I_INSTR_SLBGR> pc, Register& r1, Register& r2) {
    const uint64_t a = r1.getUInt64Value();
    const uint64_t b = r2.getUInt64Value();
    // Must be read before setCCLogical below replaces the code. Codes 0 and 1 are the ones without
    // a carry, which after a logical subtract of the lower doubleword means it borrowed.
    const bool borrowIn = getCC() < 2;
    // With a = b = 5 and a borrow coming in, this wraps to 2^64 - 1, and the b == a case below
    // passes the borrow on to the next higher doubleword.
    const uint64_t result = a - b - (borrowIn ? 1 : 0);
    // b + borrowIn > a, without forming b + borrowIn.
    const bool borrow = b > a || (borrowIn && b == a);
    r1.setUInt64Value(result);
    setCCLogical(result != 0, !borrow);
    nextInstruction(pc);
}

void Interpreter::executeSLG(InsnAt<I_INSTR_SLG> pc, Register& r1, int64_t d2, Register& x2, Register& b2) {
    const uint64_t a = r1.getUInt64Value();
    const uint64_t b = memory->getUInt64Value(resolveAddress(x2, b2, d2));
    const uint64_t result = a - b;
    r1.setUInt64Value(result);
    setCCLogical(result != 0, b <= a);
    nextInstruction(pc);
}

// ---- register loads

void Interpreter::executeLR(InsnAt<I_INSTR_LR> pc, Register& r1, Register& r2) {
    // Copies the low word and leaves the condition code alone; LTR is the form that also tests the
    // value.
    r1.setUInt32Value(r2.getUInt32Value());
    nextInstruction(pc);
}

void Interpreter::executeLTR(InsnAt<I_INSTR_LTR> pc, Register& r1, Register& r2) {
    // With R1 and R2 the same register this is a plain test of its low word against zero.
    const int32_t value = r2.getInt32Value();
    r1.setInt32Value(value);
    setCCSigned(value);
    nextInstruction(pc);
}

void Interpreter::executeLTGR(InsnAt<I_INSTR_LTGR> pc, Register& r1, Register& r2) {
    const int64_t value = r2.getInt64Value();
    r1.setInt64Value(value);
    setCCSigned(value);
    nextInstruction(pc);
}

// -2^31 has no positive counterpart: its complement and absolute value stay -2^31.
void Interpreter::executeLCR(InsnAt<I_INSTR_LCR> pc, Register& r1, Register& r2) {
    const int32_t value = r2.getInt32Value();
    // Negating in unsigned arithmetic avoids the undefined signed negation of -2^31: 0 -
    // X'80000000' is X'80000000' again.
    const int32_t result = static_cast<int32_t>(0u - static_cast<uint32_t>(value));
    r1.setInt32Value(result);
    setCCArith(result, value == INT32_MIN);
    nextInstruction(pc);
}

void Interpreter::executeLPR(InsnAt<I_INSTR_LPR> pc, Register& r1, Register& r2) {
    const int32_t value = r2.getInt32Value();
    // The same unsigned negation as in LCR, applied to negative values; -2^31 stays negative and
    // is flagged as overflow below.
    const int32_t result = value < 0 ? static_cast<int32_t>(0u - static_cast<uint32_t>(value)) : value;
    r1.setInt32Value(result);
    setCCArith(result, value == INT32_MIN);
    nextInstruction(pc);
}

void Interpreter::executeLNR(InsnAt<I_INSTR_LNR> pc, Register& r1, Register& r2) {
    const int32_t value = r2.getInt32Value();
    // Plain negation is enough, as it is applied to positive values and each of those has a
    // negative counterpart. Nothing can overflow, hence setCCSigned and not setCCArith.
    const int32_t result = value > 0 ? -value : value;
    r1.setInt32Value(result);
    setCCSigned(result);
    nextInstruction(pc);
}

// ---- SW: floating-point register R1 minus the long HFP number at the address,
// unnormalized. The operand with the smaller characteristic loses the digits
// shifted out; a carry out of the fraction shifts the result right one digit
// and raises the characteristic. No exception is raised.
void Interpreter::executeSW(InsnAt<I_INSTR_SW> pc, Register& r1, int64_t d2, Register& x2, Register& b2) {
    // Only the number of R1 is used: it picks the floating-point register, and the register object
    // passed in is not changed.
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
        // One step of the characteristic is one hexadecimal digit, so a difference of 2 shifts by
        // 8 bits. The fraction has 14 digits, so from 14 on nothing is left; the test also keeps
        // the shift count below 64, where a shift would be undefined.
        fracB = digits >= 14 ? 0 : fracB >> (4 * digits);
    } else if (charB > charA) {
        const unsigned digits = charB - charA;
        fracA = digits >= 14 ? 0 : fracA >> (4 * digits);
        characteristic = charB;
    }

    uint64_t fraction;
    bool sign;
    // Subtracting a number of the opposite sign adds the magnitudes, and the first operand's sign
    // stands: -3 - 5 is -8.
    if (signA != signB) {
        fraction = fracA + fracB;
        sign = signA;
    } else if (fracA >= fracB) {
        fraction = fracA - fracB;
        sign = signA;
    } else {
        // The signs are equal and the second magnitude is larger, so the operands swap and the
        // sign flips: 3 - 5 is -2, and -3 - (-5) is +2.
        fraction = fracB - fracA;
        sign = !signB;
    }
    if (fraction > kHfpFraction) {
        // Two 56-bit fractions sum to less than 2^57, so one digit is enough: a sum of 2^56
        // becomes 2^52 with the characteristic one higher. The lowest digit is dropped.
        fraction >>= 4;
        // The mask keeps the characteristic to 7 bits, so 127 wraps to 0 instead of spilling into
        // the sign bit.
        characteristic = (characteristic + 1) & 0x7F;
    }

    fpr->setUInt64Value((uint64_t{sign} << 63) | (uint64_t{characteristic} << 56) | fraction);
    // The fraction alone decides on code 0, whatever characteristic is stored with it.
    setCC(fraction == 0 ? 0 : (sign ? 1 : 2));
    nextInstruction(pc);
}

} // namespace tavix::vm
