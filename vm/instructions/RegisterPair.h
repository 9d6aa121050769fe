#pragma once
// Even/odd register pairs of the multiply, divide and double-shift
// instructions, and the coded failures they end the run with.
#include <cstdint>

#include "vm/Logger.h"
#include "vm/ProgramCheck.h"
#include "vm/Register.h"

namespace tavix::vm {

// Ends the run with message 3007 when `r1` is odd (register 15 is never paired).
inline void requireEvenRegister(const Register& r1, const Logger& logger) {
    if (__builtin_expect((r1.getRegNo() & 1) != 0, 0))
        endByProgramCheck(VM_INVALID_ODD_REGISTER, "", logger.getInstCount());
}

// Ends the run with message 3008.
[[noreturn]] inline void divideByZero(const Logger& logger) {
    endByProgramCheck(VM_DIVIDE_WITH_ZERO, "", logger.getInstCount());
}

// The 64-bit operand of a 32-bit pair: low word of the even register, then
// low word of the odd one.
inline uint64_t pairValue(const Register& even, const Register& odd) {
    return (uint64_t{even.getUInt32Value()} << 32) | odd.getUInt32Value();
}

// Splits a 64-bit value back into the low words of the pair; the high words keep their values.
inline void setPairValue(Register& even, Register& odd, uint64_t value) {
    even.setUInt32Value(static_cast<uint32_t>(value >> 32));
    odd.setUInt32Value(static_cast<uint32_t>(value));
}

} // namespace tavix::vm
