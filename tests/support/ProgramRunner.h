#pragma once
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace tavix::test {

struct RunResult {
    int status = -1;        // exit status (0..255); -1 when killed by a signal
    int signal = 0;         // the terminating signal, 0 when it exited
    bool timedOut = false;
    std::string out;        // standard output
    std::string err;        // standard error
};

struct RunOptions {
    std::filesystem::path workDir;                  // empty: the current directory
    std::map<std::string, std::optional<std::string>> env; // set (value) or unset (nullopt)
    std::string input;                              // standard input
    int timeoutSeconds = 60;
};

// Runs a program with an argument list (no shell) and captures its output and status.
RunResult runProgram(const std::string& program, const std::vector<std::string>& args,
                     const RunOptions& options = {});

// A program with its arguments, directory and environment made ready before a fork, so that
// the child calls only what is safe in the child of a process with threads (no allocation:
// another thread may have held the allocator's lock when the process forked).
class PreparedCommand {
public:
    PreparedCommand(const std::string& program, const std::vector<std::string>& args, const RunOptions& options);
    // In the forked child: standard input, output and error from the descriptors, then the program.
    [[noreturn]] void exec(int inFd, int outFd, int errFd) const;

private:
    std::string program_;
    std::string workDir_;
    std::vector<std::string> args_, env_;
    std::vector<char*> argv_, envp_;
};

// In a forked child: standard input, output and error from the descriptors,
// the directory and environment of `options`, then `program` with `args`
// (options.input and the time limit are the caller's).
[[noreturn]] void execChild(const std::string& program, const std::vector<std::string>& args,
                            const RunOptions& options, int inFd, int outFd, int errFd);

// Full path of a program built into the build tree's bin/ directory.
std::string builtProgram(const std::string& name);

// Full path of a program found along PATH; empty when there is none.
std::string findInPath(const std::string& name);

// Full path of a file under tests/fixtures.
std::filesystem::path fixture(const std::string& relative);

} // namespace tavix::test
