#pragma once
// The signals that stop a run and have its temporary files removed: SIGTERM,
// SIGINT, SIGHUP, and SIGPIPE (a write to a pipe that no one reads any longer); and a
// scope that holds them back while files change together.
#include <csignal>
#include <signal.h>

namespace tavix {

inline constexpr int kStopSignals[] = {SIGTERM, SIGINT, SIGHUP, SIGPIPE};

inline sigset_t stopSignalSet()
{
    sigset_t set;
    sigemptyset(&set);
    for (const int signal : kStopSignals) {
        sigaddset(&set, signal);
    }
    return set;
}

class StopSignalsHeld {
public:
    StopSignalsHeld()
    {
        const sigset_t held = stopSignalSet();
        ::pthread_sigmask(SIG_BLOCK, &held, &previous_);
    }
    ~StopSignalsHeld() { ::pthread_sigmask(SIG_SETMASK, &previous_, nullptr); }
    // The mask before the scope.
    const sigset_t& previous() const { return previous_; }
    StopSignalsHeld(const StopSignalsHeld&) = delete;
    StopSignalsHeld& operator=(const StopSignalsHeld&) = delete;

private:
    sigset_t previous_;
};

} // namespace tavix
