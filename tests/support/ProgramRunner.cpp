#include "ProgramRunner.h"

#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <sstream>
#include <stdexcept>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace tavix::test {
namespace {

void closePipe(int fds[2]) {
    for (int i = 0; i < 2; ++i)
        if (fds[i] >= 0) close(fds[i]);
}

} // namespace

PreparedCommand::PreparedCommand(const std::string& program, const std::vector<std::string>& args,
                                 const RunOptions& options)
    : program_(program), workDir_(options.workDir.string()) {
    args_.push_back(program);
    args_.insert(args_.end(), args.begin(), args.end());
    std::map<std::string, std::string> env;
    for (char** entry = environ; *entry != nullptr; ++entry) {
        const std::string text(*entry);
        const std::size_t equals = text.find('=');
        if (equals != std::string::npos) env[text.substr(0, equals)] = text.substr(equals + 1);
    }
    for (const auto& [name, value] : options.env) {
        if (value) env[name] = *value;
        else env.erase(name);
    }
    for (const auto& [name, value] : env) env_.push_back(name + "=" + value);
    for (std::string& arg : args_) argv_.push_back(arg.data());
    argv_.push_back(nullptr);
    for (std::string& entry : env_) envp_.push_back(entry.data());
    envp_.push_back(nullptr);
}

void PreparedCommand::exec(int inFd, int outFd, int errFd) const {
    dup2(inFd, 0);
    dup2(outFd, 1);
    dup2(errFd, 2);
    if (!workDir_.empty() && chdir(workDir_.c_str()) != 0) _exit(126);
    execve(program_.c_str(), argv_.data(), envp_.data());
    _exit(127);
}

[[noreturn]] void execChild(const std::string& program, const std::vector<std::string>& args,
                            const RunOptions& options, int inFd, int outFd, int errFd) {
    PreparedCommand(program, args, options).exec(inFd, outFd, errFd);
}

RunResult runProgram(const std::string& program, const std::vector<std::string>& args,
                     const RunOptions& options) {
    int in[2] = {-1, -1}, out[2] = {-1, -1}, err[2] = {-1, -1};
    if (pipe2(in, O_CLOEXEC) || pipe2(out, O_CLOEXEC) || pipe2(err, O_CLOEXEC))
        throw std::runtime_error("pipe failed");

    const PreparedCommand command(program, args, options);
    pid_t pid = fork();
    if (pid < 0) throw std::runtime_error("fork failed");
    if (pid == 0) command.exec(in[0], out[1], err[1]);

    close(in[0]);
    close(out[1]);
    close(err[1]);
    in[0] = out[1] = err[1] = -1;

    // Feed standard input, then close it so the child sees its end.
    signal(SIGPIPE, SIG_IGN);
    size_t written = 0;
    while (written < options.input.size()) {
        ssize_t n = write(in[1], options.input.data() + written, options.input.size() - written);
        if (n <= 0) break;
        written += static_cast<size_t>(n);
    }
    close(in[1]);
    in[1] = -1;

    RunResult result;
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(options.timeoutSeconds);
    pollfd fds[2] = {{out[0], POLLIN, 0}, {err[0], POLLIN, 0}};
    std::string* sinks[2] = {&result.out, &result.err};
    int open = 2;
    while (open > 0) {
        auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
            deadline - std::chrono::steady_clock::now()).count();
        if (left <= 0) {
            result.timedOut = true;
            kill(pid, SIGKILL);
            break;
        }
        int ready = poll(fds, 2, static_cast<int>(left));
        if (ready < 0 && errno == EINTR) continue;
        for (int i = 0; i < 2; ++i) {
            if (fds[i].fd < 0 || !(fds[i].revents & (POLLIN | POLLHUP | POLLERR))) continue;
            char buffer[65536];
            ssize_t n = read(fds[i].fd, buffer, sizeof buffer);
            if (n > 0) {
                sinks[i]->append(buffer, static_cast<size_t>(n));
            } else {
                fds[i].fd = -1;
                --open;
            }
        }
    }
    closePipe(out);
    closePipe(err);

    int status = 0;
    waitpid(pid, &status, 0);
    if (WIFEXITED(status)) {
        result.status = WEXITSTATUS(status);
    } else if (WIFSIGNALED(status)) {
        result.signal = WTERMSIG(status);
    }
    return result;
}

std::string builtProgram(const std::string& name) { return std::string(TAVIX_BIN_DIR) + "/" + name; }

std::string findInPath(const std::string& name) {
    const char* path = std::getenv("PATH");
    std::stringstream dirs(path != nullptr ? path : "/usr/bin:/bin");
    std::string dir;
    while (std::getline(dirs, dir, ':')) {
        const std::filesystem::path candidate = std::filesystem::path(dir) / name;
        if (!dir.empty() && std::filesystem::exists(candidate)) return candidate.string();
    }
    return {};
}

std::filesystem::path fixture(const std::string& relative) {
    return std::filesystem::path(TAVIX_FIXTURE_DIR) / relative;
}

} // namespace tavix::test
