#include "common/CommFatal.h"

#include <cstdio>
#include <cstdlib>

namespace tavix::detail {

void commFatal(const char* message)
{
    std::fflush(stdout);
    std::fprintf(stderr, "%s\n", message);
    std::fflush(stderr);
    std::exit(255);
}

} // namespace tavix::detail
