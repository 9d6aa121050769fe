/*
 * Runs vm_runner in a forked child with both output streams on one pipe, and reads that pipe
 * against deadlines. readSome appends raw bytes to text and nextLine cuts whole lines from it at
 * scanned, so waitForPort has to come before tokenFile, which looks at just the one line that
 * follows. finish drains the pipe, reaps the child and sets pid to -1, which tells the destructor
 * that no process is left to kill.
 */
#include "Debuggee.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <chrono>
#include <stdexcept>

#include "support/ProgramRunner.h"

namespace tavix::test {

namespace {

using Clock = std::chrono::steady_clock;

// A passed deadline gives 0 and not a negative number, because poll takes a negative timeout as
// "wait forever".
int msLeft(Clock::time_point deadline) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
    return left < 0 ? 0 : static_cast<int>(left);
}

bool isPortLine(const std::string& line) {
    // Five digits are enough for 65535, and the limit keeps std::stoi in waitForPort within the
    // range of int.
    if (line.empty() || line.size() > 5) return false;
    for (char c : line)
        if (std::isdigit(static_cast<unsigned char>(c)) == 0) return false;
    return true;
}

} // namespace

Debuggee::Debuggee(const std::string& program, const std::map<std::string, std::string>& env) {
    const std::string runner = builtProgram("vm_runner");
    int out[2];
    if (pipe2(out, O_CLOEXEC) != 0) throw std::runtime_error("pipe failed");
    pid = fork();
    if (pid < 0) throw std::runtime_error("fork failed");
    if (pid == 0) {
        // The copies made by dup2 don't carry O_CLOEXEC, so descriptors 1 and 2 survive execl
        // while both original pipe ends close.
        dup2(out[1], 1);
        dup2(out[1], 2);
        setenv("STEPLIB", VM_DEBUG_OBJECT_DIR, 1);
        unsetenv("TAVIX_HOME");
        unsetenv("TAVIX_LOG");
        for (const char* name : {"TAVIX_DEBUG_TOKEN", "TAVIX_DEBUG_ADDRESS", "TAVIX_DEBUG_OPEN", "TAVIX_DEBUG_TOKEN_TIMEOUT"})
            unsetenv(name);
        // Set after the removals above, so an entry of env wins even for a name that was just
        // unset.
        for (const auto& [name, value] : env) setenv(name.c_str(), value.c_str(), 1);
        execl(runner.c_str(), runner.c_str(), program.c_str(), static_cast<char*>(nullptr));
        _exit(127);
    }
    // While the parent held this write end, read would never report end of output.
    close(out[1]);
    outFd = out[0];
}

Debuggee::~Debuggee() {
    if (pid > 0) {
        kill(pid, SIGKILL);
        waitpid(pid, nullptr, 0);
    }
    if (outFd >= 0) close(outFd);
}

bool Debuggee::readSome(int timeoutMs) {
    pollfd p{outFd, POLLIN, 0};
    const int ready = poll(&p, 1, timeoutMs);
    // A timeout or an interrupted poll counts as success with nothing added; the callers loop and
    // check their deadline again.
    if (ready <= 0) return ready == 0 || errno == EINTR;
    char buffer[4096];
    const ssize_t n = read(outFd, buffer, sizeof buffer);
    if (n <= 0) return false;
    text.append(buffer, static_cast<size_t>(n));
    return true;
}

std::optional<std::string> Debuggee::nextLine(std::chrono::steady_clock::time_point deadline) {
    for (;;) {
        // An unfinished line stays in text, and the search starts at scanned again once more bytes
        // are there.
        const size_t end = text.find('\n', scanned);
        if (end != std::string::npos) {
            std::string line = text.substr(scanned, end - scanned);
            scanned = end + 1;
            return line;
        }
        if (msLeft(deadline) == 0 || !readSome(msLeft(deadline))) return std::nullopt;
    }
}

int Debuggee::waitForPort(int timeoutSeconds) {
    const Clock::time_point deadline = Clock::now() + std::chrono::seconds(timeoutSeconds);
    for (std::optional<std::string> line; (line = nextLine(deadline));)
        if (isPortLine(*line)) return std::stoi(*line);
    return -1;
}

std::string Debuggee::tokenFile(int timeoutSeconds) {
    const std::string prefix = "debugger token file: ";
    const std::optional<std::string> line = nextLine(Clock::now() + std::chrono::seconds(timeoutSeconds));
    return line && line->rfind(prefix, 0) == 0 ? line->substr(prefix.size()) : "";
}

void Debuggee::stop(int signal) { kill(pid, signal); }

bool Debuggee::limitDescriptors(unsigned long count) {
    rlimit limit{};
    if (prlimit(pid, RLIMIT_NOFILE, nullptr, &limit) != 0) return false;
    // Only the soft limit changes; the hard limit just read is written back as it was.
    limit.rlim_cur = count;
    return prlimit(pid, RLIMIT_NOFILE, &limit, nullptr) == 0;
}

bool Debuggee::finish(int timeoutSeconds) {
    const Clock::time_point deadline = Clock::now() + std::chrono::seconds(timeoutSeconds);
    bool timedOut = false;
    while (!timedOut) {
        if (msLeft(deadline) == 0) timedOut = true;
        else if (!readSome(msLeft(deadline))) break;
    }
    // Must come before waitpid, which would otherwise block on a child that is still running.
    if (timedOut) kill(pid, SIGKILL);
    int raw = 0;
    waitpid(pid, &raw, 0);
    pid = -1;
    if (WIFEXITED(raw)) exitStatus = WEXITSTATUS(raw);
    if (WIFSIGNALED(raw)) endSignal = WTERMSIG(raw);
    return !timedOut;
}

} // namespace tavix::test
