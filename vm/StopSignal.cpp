#include "vm/StopSignal.h"

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <iostream>
#include <unistd.h>

#include "common/files/Extension.h"
#include "common/files/StepEnd.h"
#include "common/files/TemporaryFiles.h"

namespace tavix::vm {

namespace {

struct StopSignal {
    int number;
    const char* name;
};
constexpr StopSignal kStopSignals[] = {{SIGTERM, "SIGTERM"}, {SIGINT, "SIGINT"}, {SIGHUP, "SIGHUP"}};
constexpr StopSignal kBrokenPipe = {SIGPIPE, "SIGPIPE"};
// Seconds the run loop has to notice a signal before the process ends at once.
constexpr unsigned kGraceSeconds = 1;

volatile std::sig_atomic_t pending = 0;
// The end message is printed: the process is on its way out.
volatile std::sig_atomic_t announced = 0;
PSW* runPsw = nullptr;
bool graceTimer = false;

const char* nameOf(int number) {
    for (const StopSignal& s : kStopSignals)
        if (s.number == number) return s.name;
    return number == kBrokenPipe.number ? kBrokenPipe.name : "SIGNAL";
}

constexpr char kEndHead[] = "TAVIX: step ended by signal ";

// Async-signal-safe: write(2), the extensions cut back, the temporaries removed, _exit.
// The message of a broken pipe goes to standard error: the pipe may be standard output.
[[noreturn]] void endAtOnce(int number) {
    if (announced == 0) {
        const char* name = nameOf(number);
        const int stream = number == kBrokenPipe.number ? STDERR_FILENO : STDOUT_FILENO;
        (void)!::write(stream, kEndHead, sizeof kEndHead - 1);
        (void)!::write(stream, name, std::strlen(name));
        (void)!::write(stream, "\n", 1);
    }
    cutBackActiveExtensions();
    removeTemporaryFiles();
    ::_exit(128 + number);
}

void onStop(int number) {
    if (pending != 0) endAtOnce(pending);
    const int saved = errno;
    pending = number;
    if (runPsw != nullptr) runPsw->requestReload();
    if (graceTimer) ::alarm(kGraceSeconds);
    errno = saved;
}

void onGraceOver(int) { endAtOnce(pending); }

// A write to a pipe that no one reads any longer: the step cannot tell what it writes,
// so it ends at once.
void onBrokenPipe(int number) { endAtOnce(number); }

// Only a default action is replaced: a handler the caller installed stays.
bool isDefault(int number) {
    struct sigaction current {};
    return ::sigaction(number, nullptr, &current) == 0 && (current.sa_flags & SA_SIGINFO) == 0 &&
           current.sa_handler == SIG_DFL;
}

void install(int number, void (*handler)(int)) {
    struct sigaction action {};
    action.sa_handler = handler;
    action.sa_flags = SA_RESTART;
    sigemptyset(&action.sa_mask);
    ::sigaction(number, &action, nullptr);
}

} // namespace

void installStopSignals(PSW* psw) {
    runPsw = psw;
    static const bool installed = [] {
        graceTimer = isDefault(SIGALRM);
        if (graceTimer) install(SIGALRM, onGraceOver);
        for (const StopSignal& s : kStopSignals)
            if (isDefault(s.number)) install(s.number, onStop);
        if (isDefault(kBrokenPipe.number)) install(kBrokenPipe.number, onBrokenPipe);
        return true;
    }();
    (void)installed;
}

void endIfStopped() {
    const int number = pending;
    if (number == 0) return;
    // The exit has its own second: a flush blocked on a pipe ends it at once.
    if (graceTimer) ::alarm(kGraceSeconds);
    std::cout.flush();
    std::printf("%s%s\n", kEndHead, nameOf(number));
    std::fflush(stdout);
    announced = 1;
    endStepByFailure(128 + number);
}

} // namespace tavix::vm
