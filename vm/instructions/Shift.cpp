// Shifts and rotate. The amount is the low 6 bits of the second-operand
// address (0 to 63); no storage is addressed. Amounts of the operand width or
// more are handled before any host shift. Arithmetic left shifts that lose a
// significant bit set condition code 3 and raise nothing.
#include "vm/Interpreter.h"
#include "vm/instructions/RegisterPair.h"

namespace tavix::vm {

namespace {

inline unsigned shiftAmount(int64_t address) {
    return static_cast<unsigned>(address) & 63u;
}

// Arithmetic left shift of a `Bits`-wide two's-complement value by n (0 to 63):
// the sign stays, the numeric bits move left, zeros enter. `overflow` is set
// when a bit unlike the sign leaves the numeric bits.
template <unsigned Bits>
inline uint64_t shiftLeftArithmetic(uint64_t value, unsigned n, bool& overflow) {
    constexpr uint64_t signBit = uint64_t{1} << (Bits - 1);
    constexpr uint64_t numericMask = signBit - 1;
    const uint64_t sign = value & signBit;
    const uint64_t numeric = value & numericMask;
    const unsigned lost = n < Bits - 1 ? n : Bits - 1; // numeric bits that leave at the left
    const uint64_t lostBits = lost == 0 ? 0 : numeric >> (Bits - 1 - lost);
    const uint64_t signCopies = sign != 0 ? (uint64_t{1} << lost) - 1 : 0;
    overflow = lostBits != signCopies;
    const uint64_t shifted = n < Bits - 1 ? (numeric << n) & numericMask : 0;
    return sign | shifted;
}

} // namespace

// ---- single 32-bit shifts

void Interpreter::executeSRL(InsnAt<I_INSTR_SRL> pc, Register& r1, int64_t d2, Register& b2, Register& /*r3*/) {
    const unsigned n = shiftAmount(resolveAddress(b2, d2));
    r1.setUInt32Value(n < 32 ? r1.getUInt32Value() >> n : 0u);
    nextInstruction(pc);
}

void Interpreter::executeSLL(InsnAt<I_INSTR_SLL> pc, Register& r1, int64_t d2, Register& b2, Register& /*r3*/) {
    const unsigned n = shiftAmount(resolveAddress(b2, d2));
    r1.setUInt32Value(n < 32 ? r1.getUInt32Value() << n : 0u);
    nextInstruction(pc);
}

void Interpreter::executeSRA(InsnAt<I_INSTR_SRA> pc, Register& r1, int64_t d2, Register& b2, Register& /*r3*/) {
    const unsigned n = shiftAmount(resolveAddress(b2, d2));
    const int32_t result = r1.getInt32Value() >> (n < 31 ? n : 31u);
    r1.setInt32Value(result);
    setCCSigned(result);
    nextInstruction(pc);
}

void Interpreter::executeSLA(InsnAt<I_INSTR_SLA> pc, Register& r1, int64_t d2, Register& b2, Register& /*r3*/) {
    const unsigned n = shiftAmount(resolveAddress(b2, d2));
    bool overflow = false;
    const auto result = static_cast<int32_t>(
        static_cast<uint32_t>(shiftLeftArithmetic<32>(r1.getUInt32Value(), n, overflow)));
    r1.setInt32Value(result);
    setCCArith(result, overflow);
    nextInstruction(pc);
}

// ---- double 32-bit shifts (even/odd pair)

void Interpreter::executeSRDL(InsnAt<I_INSTR_SRDL> pc, Register& r1Even, int64_t d2, Register& b2, Register& /*r3*/) {
    if (oddPairRaised(*interruptHandler, r1Even)) return;
    Register& odd = *reg(r1Even.getRegNo() + 1u);
    const unsigned n = shiftAmount(resolveAddress(b2, d2));
    setPairValue(r1Even, odd, pairValue(r1Even, odd) >> n);
    nextInstruction(pc);
}

void Interpreter::executeSLDL(InsnAt<I_INSTR_SLDL> pc, Register& r1Even, int64_t d2, Register& b2, Register& /*r3*/) {
    if (oddPairRaised(*interruptHandler, r1Even)) return;
    Register& odd = *reg(r1Even.getRegNo() + 1u);
    const unsigned n = shiftAmount(resolveAddress(b2, d2));
    setPairValue(r1Even, odd, pairValue(r1Even, odd) << n);
    nextInstruction(pc);
}

void Interpreter::executeSRDA(InsnAt<I_INSTR_SRDA> pc, Register& r1Even, int64_t d2, Register& b2, Register& /*r3*/) {
    if (oddPairRaised(*interruptHandler, r1Even)) return;
    Register& odd = *reg(r1Even.getRegNo() + 1u);
    const unsigned n = shiftAmount(resolveAddress(b2, d2));
    const int64_t result = static_cast<int64_t>(pairValue(r1Even, odd)) >> n;
    setPairValue(r1Even, odd, static_cast<uint64_t>(result));
    setCCSigned(result);
    nextInstruction(pc);
}

void Interpreter::executeSLDA(InsnAt<I_INSTR_SLDA> pc, Register& r1Even, int64_t d2, Register& b2, Register& /*r3*/) {
    if (oddPairRaised(*interruptHandler, r1Even)) return;
    Register& odd = *reg(r1Even.getRegNo() + 1u);
    const unsigned n = shiftAmount(resolveAddress(b2, d2));
    bool overflow = false;
    const uint64_t result = shiftLeftArithmetic<64>(pairValue(r1Even, odd), n, overflow);
    setPairValue(r1Even, odd, result);
    setCCArith(static_cast<int64_t>(result), overflow);
    nextInstruction(pc);
}

// ---- 64-bit shifts and rotate (r3 into r1)

void Interpreter::executeSRAG(InsnAt<I_INSTR_SRAG> pc, Register& r1, int64_t d2, Register& b2, Register& r3) {
    const int64_t result = r3.getInt64Value() >> shiftAmount(resolveAddress(b2, d2));
    r1.setInt64Value(result);
    setCCSigned(result);
    nextInstruction(pc);
}

void Interpreter::executeSRLG(InsnAt<I_INSTR_SRLG> pc, Register& r1, int64_t d2, Register& b2, Register& r3) {
    r1.setUInt64Value(r3.getUInt64Value() >> shiftAmount(resolveAddress(b2, d2)));
    nextInstruction(pc);
}

void Interpreter::executeRLLG(InsnAt<I_INSTR_RLLG> pc, Register& r1, int64_t d2, Register& b2, Register& r3) {
    const unsigned n = shiftAmount(resolveAddress(b2, d2));
    const uint64_t value = r3.getUInt64Value();
    r1.setUInt64Value(n == 0 ? value : (value << n) | (value >> (64 - n)));
    nextInstruction(pc);
}

} // namespace tavix::vm
