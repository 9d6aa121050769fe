// Fixed-point multiply and divide. No condition code changes; a product's
// overflow is truncated silently. The pair forms raise the specification
// exception on an odd first register (before any operand is read), the
// divides the fixed-point divide exception on a zero divisor or a quotient too
// large for its register, the operands then unchanged. Products and quotients
// are formed exactly in wider types, so the host never overflows or traps.
#include "vm/Interpreter.h"
#include "vm/instructions/RegisterPair.h"

namespace tavix::vm {

namespace {

// Signed 64-by-32 division of the pair: remainder to the even register, the
// quotient to the odd one. False, nothing stored, when the quotient does not
// fit in 32 bits.
inline bool divideSigned(Register& even, Register& odd, int32_t divisor) {
    const int64_t dividend = static_cast<int64_t>(pairValue(even, odd));
    // This quotient would be 2^63, which int64_t cannot hold; the division itself would be
    // undefined and traps on some hosts, so the test has to come before it.
    if (divisor == -1 && dividend == INT64_MIN) return false;
    // The divisor must not be 0 here; callers test that first. C++ truncates toward zero and gives
    // the remainder the dividend's sign, so -7 / 2 yields quotient -3 and remainder -1.
    const int64_t quotient = dividend / divisor;
    // The bounds are not symmetric: -2147483648 is accepted, 2147483648 is refused. Returning
    // before the first store keeps both registers unchanged.
    if (quotient < INT32_MIN || quotient > INT32_MAX) return false;
    even.setUInt32Value(static_cast<uint32_t>(dividend % divisor));
    odd.setUInt32Value(static_cast<uint32_t>(quotient));
    return true;
}

// Unsigned counterpart of divideSigned with the same contract: a nonzero divisor from the caller,
// and false with nothing stored when the quotient is too large.
inline bool divideLogical(Register& even, Register& odd, uint32_t divisor) {
    const uint64_t dividend = pairValue(even, odd);
    // A dividend of 0x100000000 is refused for divisor 1 but accepted for divisor 2, where the
    // quotient is 0x80000000.
    if (dividend / divisor > UINT32_MAX) return false;
    even.setUInt32Value(static_cast<uint32_t>(dividend % divisor));
    odd.setUInt32Value(static_cast<uint32_t>(dividend / divisor));
    return true;
}

// 128-by-64 logical division: all of the even register is the high half.
inline bool divideLogical128(Register& even, Register& odd, uint64_t divisor) {
    // The even half is widened before the shift, since shifting a 64-bit value by 64 is undefined.
    const unsigned __int128 dividend =
        (static_cast<unsigned __int128>(even.getUInt64Value()) << 64) | odd.getUInt64Value();
    // Any bit left above the low 64 means the quotient does not fit: 2^64 / 1 is refused, 2^64 / 2
    // = 2^63 passes.
    if ((dividend / divisor) >> 64 != 0) return false;
    even.setUInt64Value(static_cast<uint64_t>(dividend % divisor));
    odd.setUInt64Value(static_cast<uint64_t>(dividend / divisor));
    return true;
}

} // namespace

// ---- multiply

void Interpreter::executeMR(InsnAt<I_INSTR_MR> pc, Register& r1Even, Register& r2) {
    // Must stay ahead of the lookup of the odd register: for register 15 that lookup would ask for
    // number 16. When the exception is raised, the method returns without nextInstruction.
    if (oddPairRaised(*interruptHandler, r1Even)) return;
    Register& odd = *reg(r1Even.getRegNo() + 1u);
    // Widening one factor makes the multiplication 64 bits wide. Even -2^31 times -2^31 is 2^62
    // and fits. The old content of the even register plays no part.
    const int64_t product = int64_t{odd.getInt32Value()} * r2.getInt32Value();
    // The product is complete before the pair is written, so r2 may be either register of the
    // pair.
    setPairValue(r1Even, odd, static_cast<uint64_t>(product));
    nextInstruction(pc);
}

void Interpreter::executeM(InsnAt<I_INSTR_M> pc, Register& r1Even, int64_t d2, Register& x2, Register& b2) {
    if (oddPairRaised(*interruptHandler, r1Even)) return;
    Register& odd = *reg(r1Even.getRegNo() + 1u);
    // The address is resolved before the pair is overwritten, so x2 and b2 may lie in the pair.
    const int64_t product = int64_t{odd.getInt32Value()} * memory->getInt32Value(resolveAddress(x2, b2, d2));
    setPairValue(r1Even, odd, static_cast<uint64_t>(product));
    nextInstruction(pc);
}

// Unsigned form of executeM: 0xFFFFFFFF times 0xFFFFFFFF gives 0xFFFFFFFE00000001 here, while the
// signed form takes both as -1 and gives 1.
void Interpreter::executeML(InsnAt<I_INSTR_ML> pc, Register& r1, int64_t d2, Register& x2, Register& b2) {
    if (oddPairRaised(*interruptHandler, r1)) return;
    Register& odd = *reg(r1.getRegNo() + 1u);
    const uint64_t product = uint64_t{odd.getUInt32Value()} * memory->getUInt32Value(resolveAddress(x2, b2, d2));
    setPairValue(r1, odd, product);
    nextInstruction(pc);
}

void Interpreter::executeMSR(InsnAt<I_INSTR_MSR> pc, Register& r1, Register& r2) {
    // The low 32 bits of a product are the same for signed and unsigned factors, and unsigned
    // arithmetic wraps where signed overflow would be undefined.
    r1.setUInt32Value(r1.getUInt32Value() * r2.getUInt32Value());
    nextInstruction(pc);
}

void Interpreter::executeMH(InsnAt<I_INSTR_MH> pc, Register& r1, int64_t d2, Register& x2, Register& b2) {
    const int16_t factor = memory->getInt16Value(resolveAddress(x2, b2, d2));
    // The halfword is sign-extended before it turns unsigned: -2 becomes 0xFFFFFFFE, and times 3
    // the stored word is 0xFFFFFFFA, that is -6.
    r1.setUInt32Value(r1.getUInt32Value() * static_cast<uint32_t>(int32_t{factor}));
    nextInstruction(pc);
}

void Interpreter::executeMHI(InsnAt<I_INSTR_MHI> pc, Register& r1, int16_t i2) {
    r1.setUInt32Value(r1.getUInt32Value() * static_cast<uint32_t>(int32_t{i2}));
    nextInstruction(pc);
}

void Interpreter::executeMSGF(InsnAt<I_INSTR_MSGF> pc, Register& r1, int64_t d2, Register& x2, Register& b2) {
    const int32_t factor = memory->getInt32Value(resolveAddress(x2, b2, d2));
    // The 32-bit factor is extended with its sign to 64 bits, so a factor of -1 negates r1 modulo
    // 2^64.
    r1.setUInt64Value(r1.getUInt64Value() * static_cast<uint64_t>(int64_t{factor}));
    nextInstruction(pc);
}

// ---- divide

void Interpreter::executeDR(InsnAt<I_INSTR_DR> pc, Register& r1Even, Register& r2) {
    if (oddPairRaised(*interruptHandler, r1Even)) return;
    // Copied before the division writes the pair, so r2 may be one of its registers.
    const int32_t divisor = r2.getInt32Value();
    // The zero test must come first, as its short circuit keeps divideSigned from dividing by 0.
    // The flag passed to fixedPointDivide tells a zero divisor from a quotient that is too large.
    if (divisor == 0 || !divideSigned(r1Even, *reg(r1Even.getRegNo() + 1u), divisor))
        return fixedPointDivide(*interruptHandler, divisor == 0);
    nextInstruction(pc);
}

void Interpreter::executeD(InsnAt<I_INSTR_D> pc, Register& r1Even, int64_t d2, Register& x2, Register& b2) {
    if (oddPairRaised(*interruptHandler, r1Even)) return;
    const int32_t divisor = memory->getInt32Value(resolveAddress(x2, b2, d2));
    if (divisor == 0 || !divideSigned(r1Even, *reg(r1Even.getRegNo() + 1u), divisor))
        return fixedPointDivide(*interruptHandler, divisor == 0);
    nextInstruction(pc);
}

void Interpreter::executeDLR(InsnAt<I_INSTR_DLR> pc, Register& r1, Register& r2) {
    if (oddPairRaised(*interruptHandler, r1)) return;
    const uint32_t divisor = r2.getUInt32Value();
    // divideLogical relies on the zero test to its left.
    if (divisor == 0 || !divideLogical(r1, *reg(r1.getRegNo() + 1u), divisor))
        return fixedPointDivide(*interruptHandler, divisor == 0);
    nextInstruction(pc);
}

void Interpreter::executeDL(InsnAt<I_INSTR_DL> pc, Register& r1, int64_t d2, Register& x2, Register& b2) {
    if (oddPairRaised(*interruptHandler, r1)) return;
    const uint32_t divisor = memory->getUInt32Value(resolveAddress(x2, b2, d2));
    if (divisor == 0 || !divideLogical(r1, *reg(r1.getRegNo() + 1u), divisor))
        return fixedPointDivide(*interruptHandler, divisor == 0);
    nextInstruction(pc);
}

void Interpreter::executeDLGR(InsnAt<I_INSTR_DLGR> pc, Register& r1, Register& r2) {
    if (oddPairRaised(*interruptHandler, r1)) return;
    const uint64_t divisor = r2.getUInt64Value();
    // Here the pair supplies 128 bits, all of both registers, and both are replaced in full.
    if (divisor == 0 || !divideLogical128(r1, *reg(r1.getRegNo() + 1u), divisor))
        return fixedPointDivide(*interruptHandler, divisor == 0);
    nextInstruction(pc);
}

void Interpreter::executeDLG(InsnAt<I_INSTR_DLG> pc, Register& r1, int64_t d2, Register& x2, Register& b2) {
    if (oddPairRaised(*interruptHandler, r1)) return;
    // Fetched while the pair still holds its old content, so the base and index may be registers
    // of the pair.
    const uint64_t divisor = memory->getUInt64Value(resolveAddress(x2, b2, d2));
    if (divisor == 0 || !divideLogical128(r1, *reg(r1.getRegNo() + 1u), divisor))
        return fixedPointDivide(*interruptHandler, divisor == 0);
    nextInstruction(pc);
}

} // namespace tavix::vm
