#pragma once
// vm_runner running one program in a child process whose standard output
// and error are read while it runs: the debug server's port line and the
// token file line first, everything else when it ends. Every wait is bounded.
#include <chrono>
#include <map>
#include <optional>
#include <string>
#include <sys/types.h>

namespace tavix::test {

class Debuggee {
public:
    // Starts vm_runner on `program` found in the fixture objects, with no
    // TAVIX_DEBUG_* settings but those of `env`.
    explicit Debuggee(const std::string& program, const std::map<std::string, std::string>& env = {});
    ~Debuggee();
    Debuggee(const Debuggee&) = delete;
    Debuggee& operator=(const Debuggee&) = delete;

    // The port printed alone on a line; -1 when none came in time or the child ended.
    int waitForPort(int timeoutSeconds = 20);
    // The path on the line after the port that names the token file; empty when that line is another.
    std::string tokenFile(int timeoutSeconds = 20);
    // Sends `signal` to the child.
    void stop(int signal);
    // Lowers the number of descriptors the child may hold to `count`; false when refused.
    bool limitDescriptors(unsigned long count);
    // Waits for the child's end (killed after the timeout); true when it ended by itself.
    bool finish(int timeoutSeconds = 20);

    int status() const { return exitStatus; } // -1 when ended by a signal
    int signal() const { return endSignal; }
    const std::string& output() const { return text; }

private:
    // The next whole line of output; none when none comes in time or the child ended.
    std::optional<std::string> nextLine(std::chrono::steady_clock::time_point deadline);
    // Reads what is available within `timeoutMs`; false at end of output.
    bool readSome(int timeoutMs);

    pid_t pid = -1;
    int outFd = -1;
    std::string text;
    size_t scanned = 0;
    int exitStatus = -1;
    int endSignal = 0;
};

} // namespace tavix::test
