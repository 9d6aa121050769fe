#include "BackgroundRun.h"

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <stdexcept>
#include <thread>

#include "support/TempDir.h"

namespace tavix::test {
namespace {

constexpr auto kPollPause = std::chrono::milliseconds(20);

} // namespace

BackgroundRun::BackgroundRun(const std::string& program, const std::vector<std::string>& args,
                             const RunOptions& options, const std::filesystem::path& outputDir)
    : out_(outputDir / "background.out"), err_(outputDir / "background.err") {
    int in[2];
    if (pipe2(in, O_CLOEXEC) != 0) throw std::runtime_error("pipe failed");
    const int outFd = ::open(out_.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    const int errFd = ::open(err_.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (outFd < 0 || errFd < 0) throw std::runtime_error("cannot make the output files in " + outputDir.string());
    pid_ = fork();
    if (pid_ < 0) throw std::runtime_error("fork failed");
    if (pid_ == 0) {
        alarm(static_cast<unsigned>(options.timeoutSeconds));  // never outlives a failed test for long
        execChild(program, args, options, in[0], outFd, errFd);
    }
    close(in[0]);
    close(outFd);
    close(errFd);
    input_ = in[1];
}

// Killed before its input closes: a program waiting on a reply would go on at the end of input.
BackgroundRun::~BackgroundRun() {
    if (running()) {
        kill(pid_, SIGKILL);
        waitpid(pid_, &status_, 0);
    }
    if (input_ >= 0) close(input_);
}

bool BackgroundRun::running() {
    if (pid_ > 0 && !reaped_ && waitpid(pid_, &status_, WNOHANG) == pid_) reaped_ = true;
    return pid_ > 0 && !reaped_;
}

std::string BackgroundRun::output() const { return readFile(out_) + readFile(err_); }

bool BackgroundRun::waitForOutput(const std::string& text, int seconds) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
    while (output().find(text) == std::string::npos) {
        if (std::chrono::steady_clock::now() > deadline || !running()) return false;
        std::this_thread::sleep_for(kPollPause);
    }
    return true;
}

void BackgroundRun::sendSignal(int number) {
    if (running()) kill(pid_, number);
}

RunResult BackgroundRun::finish(const std::string& input, int seconds) {
    signal(SIGPIPE, SIG_IGN);
    if (input_ >= 0) {
        const ssize_t written = ::write(input_, input.data(), input.size());
        (void)written;  // a program that ended reads nothing
        close(input_);
        input_ = -1;
    }
    RunResult result;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
    while (running()) {
        if (std::chrono::steady_clock::now() > deadline) {
            result.timedOut = true;
            kill(pid_, SIGKILL);
            waitpid(pid_, &status_, 0);
            reaped_ = true;
            break;
        }
        std::this_thread::sleep_for(kPollPause);
    }
    if (WIFEXITED(status_)) result.status = WEXITSTATUS(status_);
    else if (WIFSIGNALED(status_)) result.signal = WTERMSIG(status_);
    result.out = readFile(out_);
    result.err = readFile(err_);
    return result;
}

} // namespace tavix::test
