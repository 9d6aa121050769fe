/*
 * Flushes standard output before printing the message, so that earlier results come out ahead of
 * it.
 */
#include "common/CommFatal.h"

#include <cstdio>
#include <cstdlib>

#include "common/files/StepEnd.h"

namespace tavix::detail {

void commFatal(const char* message)
{
    std::fflush(stdout);
    std::fprintf(stderr, "%s\n", message);
    std::fflush(stderr);
    endStepByFailure();
}

} // namespace tavix::detail
