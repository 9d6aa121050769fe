#pragma once
// A fatal condition reported by a plain line of text: printed, flushed, and the
// process ends with status 255.
#include <cstdio>
#include <cstdlib>

#include "common/StepEnd.h"

namespace tavix::vm {

[[noreturn]] inline void fatalLine(const char* text) {
    std::printf("%s\n", text);
    std::fflush(stdout);
    endStepByFailure();
}

} // namespace tavix::vm
