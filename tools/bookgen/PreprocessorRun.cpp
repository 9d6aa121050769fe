#include "PreprocessorRun.h"

#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include "common/ChildProgram.h"
#include "common/files/StopSignals.h"
#include "common/files/TemporaryFiles.h"

namespace {

std::atomic<pid_t> runningChild{0};

// The child first, so that it cannot write its output after the temporaries are gone.
void onStopSignal(int signal)
{
    const int saved = errno;
    if (const pid_t child = runningChild.load(); child > 0) {
        ::kill(child, SIGTERM);
        while (::waitpid(child, nullptr, 0) < 0 && errno == EINTR) {
        }
    }
    tavix::removeTemporaryFiles();
    errno = saved;
    ::raise(signal); // the action is the default again (SA_RESETHAND)
}

} // namespace

void stopPreprocessorOnSignals()
{
    for (const int signal : tavix::kStopSignals) {
        struct sigaction current {};
        if (::sigaction(signal, nullptr, &current) != 0 || current.sa_handler != SIG_DFL)
            continue; // a signal ignored or handled by whoever started bookgen stays so
        struct sigaction action {};
        action.sa_handler = onStopSignal;
        action.sa_flags = SA_RESETHAND;
        action.sa_mask = tavix::stopSignalSet(); // one stop at a time
        ::sigaction(signal, &action, nullptr);
    }
}

std::string runPreprocessor(const std::string& source)
{
    std::string program = "tavixpp";
    std::string option = "-i";
    std::string input = source;
    char* argv[] = {program.data(), option.data(), input.data(), nullptr};
    std::fflush(nullptr); // the child must not repeat buffered output
    const pid_t parent = ::getpid();
    tavix::ChildStart child;
    {
        const tavix::StopSignalsHeld held; // the child is known before a stop is handled
        child = tavix::startChildProgram(argv, true, [&] {
            ::prctl(PR_SET_PDEATHSIG, SIGTERM);
            if (::getppid() != parent)
                ::_exit(127);
            ::pthread_sigmask(SIG_SETMASK, &held.previous(), nullptr);
        });
        if (child.pid > 0)
            runningChild.store(child.pid);
    }
    if (child.pid < 0)
        return std::string("cannot start ") + program + ": " + std::strerror(child.error);
    const int status = tavix::waitForChild(child.pid);
    runningChild.store(0);
    if (child.error != 0)
        return "cannot run " + program + " (searched along PATH): " + std::strerror(child.error);
    return status == 0 ? "" : "Preprocessed fail!";
}
