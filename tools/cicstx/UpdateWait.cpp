/*
 * Supplies the two timings retryWhileBusy() works with: the total wait, read from the environment,
 * and the pause between attempts.
 */
#include "tools/cicstx/UpdateWait.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <thread>

namespace tavix::cicstx {
namespace {

constexpr std::chrono::milliseconds kDefaultWait(10000);
constexpr double kLongestWaitSeconds = 86400;
// Pauses double from the first to the longest.
constexpr auto kFirstPause = std::chrono::microseconds(200);
constexpr auto kLongestPause = std::chrono::microseconds(10000);

std::chrono::milliseconds readWait() {
    const char* text = std::getenv(kUpdateWaitVariable);
    if (text == nullptr || *text == '\0') return kDefaultWait;
    char* end = nullptr;
    const double seconds = std::strtod(text, &end);
    // A text with no number at all leaves `end` at its start, so the first test catches it too.
    // The upper bound also keeps the conversion to milliseconds in range.
    if (*end != '\0' || !std::isfinite(seconds) || seconds < 0 || seconds > kLongestWaitSeconds) {
        std::fprintf(stderr, "TAVIX: %s=%s is not a number of seconds from 0 to %.0f; waiting %lld s\n",
                     kUpdateWaitVariable, text, kLongestWaitSeconds,
                     static_cast<long long>(kDefaultWait.count() / 1000));
        return kDefaultWait;
    }
    return std::chrono::milliseconds(static_cast<long long>(seconds * 1000));
}

} // namespace

std::chrono::milliseconds updateWait() {
    // Read at the first call and kept, so a later change of the variable has no effect and a bad
    // value is reported once.
    static const std::chrono::milliseconds wait = readWait();
    return wait;
}

void pauseBeforeRetry(int attempts) {
    // `attempts` counts from 1: pauses run 200, 400, 800 microseconds up to 6400, then stay at
    // 10000. Capping the doublings at 6 keeps the shift in range however long the retries last.
    const int doublings = std::min(attempts - 1, 6);
    std::this_thread::sleep_for(std::min(kFirstPause * (1 << doublings), kLongestPause));
}

} // namespace tavix::cicstx
