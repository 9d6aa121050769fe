#pragma once
// A program check no exit takes ends the step as the program's own abend: its
// coded message, status 255, and the outputs kept (common/files/StepEnd.h).
#include "common/files/StepEnd.h"
#include "error/TavixErrorHandler.h"

namespace tavix::vm {

// The LAST argument is the instruction count, as for assertNow.
template <typename... Args>
[[noreturn]] void endByProgramCheck(TavixErrorCode code, const Args&... argsThenCount) {
    markStepAbended();
    TavixErrorHandler::getErrorHandler()->assertNow(code, 255, argsThenCount...);
}

} // namespace tavix::vm
