#pragma once
// The condition-mask test of the branches, and BC itself: inline, so the fast
// loop runs a plain unconditional branch without a call.
#include "vm/Interpreter.h"

namespace tavix::vm {

// Ends the run on a condition code outside 0 to 3 (out of line: keeps the
// branches small enough to inline).
TAVIX_LIBRARY_LOCAL __attribute__((noinline, cold)) void invalidConditionCode(int cc, const Logger& logger);

// Whether the condition code selects a bit of the 4-bit mask; a code outside
// 0 to 3 ends the run.
inline bool conditionMet(const PSW& psw, const Logger& logger, unsigned mask) {
    const int cc = psw.getCC();
    if (__builtin_expect(static_cast<unsigned>(cc) > 3, 0)) invalidConditionCode(cc, logger);
    return (mask & (8u >> cc)) != 0;
}

inline void Interpreter::executeBC(InsnAt<I_INSTR_BC> pc, Register& r1, int64_t d2, Register& x2, Register& b2) {
    if (conditionMet(*psw, *logger, r1.getRegNo()))
        branchToTargetAddress(pc, static_cast<uint64_t>(resolveAddress(x2, b2, d2)));
    else
        nextInstruction(pc);
}

} // namespace tavix::vm
