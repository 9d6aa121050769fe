#pragma once
// Even/odd register pairs of the multiply, divide and double-shift
// instructions, and the program checks they raise.
#include <cstdint>
#include <string>

#include "vm/InterruptHandler.h"
#include "vm/Register.h"

namespace tavix::vm {

// The specification exception when `r1` is odd (register 15 is never paired).
// True when raised: an SPIE exit took it and the instruction ends at once.
inline bool oddPairRaised(InterruptHandler& handler, const Register& r1) {
    if (__builtin_expect((r1.getRegNo() & 1) == 0, 1)) return false;
    handler.interrupt(InterruptHandler::SPECIFICATION,
                      "ODD REGISTER " + std::to_string(r1.getRegNo()) + " NAMES AN EVEN-ODD PAIR");
    return true;
}

// The fixed-point divide exception (a zero divisor, a quotient too large for
// its register); returns when an SPIE exit took it.
inline void fixedPointDivide(InterruptHandler& handler, bool zeroDivisor) {
    handler.interrupt(InterruptHandler::FIX_DIVIDE, zeroDivisor ? "DIVIDE BY ZERO" : "QUOTIENT TOO LARGE");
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
