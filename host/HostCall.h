#pragma once
// Calls into host libraries that are bound weakly: a library missing from the
// process leaves its functions null. hostFunction() gives the function or ends
// the process with a message naming it, never a call through null.
#include <cstdio>
#include <cstdlib>

#include "common/files/StepEnd.h"

namespace tavix::host {

// Prints "TAVIX: HOST FUNCTION NOT AVAILABLE = [<name>]" on standard output and
// ends the step as a failure (status 255). Inline: it must work when the host
// library itself is missing.
[[noreturn]] inline void missingHostFunction(const char* name) {
    std::printf("TAVIX: HOST FUNCTION NOT AVAILABLE = [%s]\n", name);
    std::fflush(stdout);
    endStepByFailure();
}

template <typename Fn>
Fn* hostFunction(Fn* fn, const char* name) {
    if (fn == nullptr) missingHostFunction(name);
    return fn;
}

} // namespace tavix::host

// Call a host function declared weak (TAVIX_HOST_WEAK, host/Marl.h) by name:
// TAVIX_HOST_CALL(marl_call_parm_clear)().
#define TAVIX_HOST_CALL(fn) (::tavix::host::hostFunction(&fn, #fn))
