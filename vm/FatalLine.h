#pragma once
// A fatal condition reported by a plain line of text: printed, flushed, and the
// process ends with status 255.
#include "common/RunTimeMessage.h"
#include "common/files/StepEnd.h"

namespace tavix::vm {

[[noreturn]] inline void fatalLine(const char* text) {
    runTimeMessage(text);
    endStepByFailure();
}

} // namespace tavix::vm
