#include "common/StandardOutputFailure.h"

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstring>

namespace tavix {

namespace {
// The errno of the first failure a writer told; 0: none told.
std::atomic<int> firstError{0};
} // namespace

void noteStandardOutputFailure(int error) {
    int none = 0;
    firstError.compare_exchange_strong(none, error != 0 ? error : EIO);
}

bool flushStandardOutput() {
    errno = 0;
    if (std::fflush(stdout) != 0) noteStandardOutputFailure(errno);
    return standardOutputFailure().empty();
}

std::string standardOutputFailure() {
    if (const int error = firstError.load(); error != 0) return std::strerror(error);
    // The stream's error mark stays once a write failed, whoever wrote and whether or not it looked.
    return std::ferror(stdout) ? "an earlier write of it failed" : "";
}

} // namespace tavix
