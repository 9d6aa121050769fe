#pragma once
// How long a request that writes waits for its cluster while another process
// updates it: TAVIX_CICS_WAIT seconds (a decimal number, 0 not at all),
// 10 when unset. A value that is no such number is told on standard error
// once and the default is used.
#include <chrono>

namespace tavix::cicstx {

inline constexpr const char* kUpdateWaitVariable = "TAVIX_CICS_WAIT";

std::chrono::milliseconds updateWait();

// Calls `attempt` until it answers other than `busy` or the wait has run out;
// what it answered last.
template <typename Attempt>
int retryWhileBusy(int busy, std::chrono::milliseconds wait, Attempt attempt);

// Sleeps before the next attempt: short at first, longer while busy lasts.
void pauseBeforeRetry(int attempts);

template <typename Attempt>
int retryWhileBusy(int busy, std::chrono::milliseconds wait, Attempt attempt) {
    const auto deadline = std::chrono::steady_clock::now() + wait;
    int result = attempt();
    for (int attempts = 1; result == busy && std::chrono::steady_clock::now() < deadline; ++attempts) {
        pauseBeforeRetry(attempts);
        result = attempt();
    }
    return result;
}

} // namespace tavix::cicstx
