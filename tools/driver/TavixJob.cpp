#include "tools/driver/TavixJob.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <iostream>
#include <sys/wait.h>
#include <unistd.h>

namespace tavix {

TavixJob::TavixJob(TavixCompilePhases phase, std::string input, const std::string& output,
                   const TavixCompileOption& compileOption)
    : phase(phase), command(phase == TAVIX_PHASE_PREPROC ? "tavixpp" : "tavixa"), input(std::move(input)) {
    const std::vector<std::string>& optionWords = phase == TAVIX_PHASE_PREPROC ? compileOption.getPreprocessOptionVec()
                                                                               : compileOption.getAssemblyOptionVec();
    argVec = {"-i", this->input, "-o", output};
    argVec.insert(argVec.end(), optionWords.begin(), optionWords.end());
}

bool TavixJob::execute() const {
    const char* home = std::getenv("TAVIX_HOME");
    if (home == nullptr) {
        std::fputs("can't find TAVIX_HOME\n", stderr);
        return false;
    }
    const std::string path = std::string(home) + "/bin/" + command;
    std::vector<char*> argv;
    argv.push_back(const_cast<char*>(path.c_str()));
    for (const std::string& word : argVec) {
        argv.push_back(const_cast<char*>(word.c_str()));
    }
    argv.push_back(nullptr);

    // Nothing buffered may be written twice, once by each process.
    std::cout.flush();
    std::fflush(nullptr);

    // The child tells why its program could not be started through a pipe that
    // closes by itself once the program runs.
    int startPipe[2];
    if (pipe2(startPipe, O_CLOEXEC) != 0) {
        fail(std::string("calling ") + command + " failed: " + std::strerror(errno));
    }
    const pid_t pid = fork();
    if (pid == 0) {
        close(startPipe[0]);
        execv(path.c_str(), argv.data());
        const int cause = errno;
        (void)!write(startPipe[1], &cause, sizeof cause);
        _exit(255);
    }
    const int forkCause = errno;
    close(startPipe[1]);
    if (pid < 0) {
        close(startPipe[0]);
        fail(std::string("calling ") + command + " failed: " + std::strerror(forkCause));
    }
    int cause = 0;
    ssize_t got;
    do {
        got = read(startPipe[0], &cause, sizeof cause);
    } while (got < 0 && errno == EINTR);
    close(startPipe[0]);
    int status = 0;
    pid_t waited;
    do {
        waited = waitpid(pid, &status, 0);
    } while (waited < 0 && errno == EINTR);
    if (got == static_cast<ssize_t>(sizeof cause)) {
        fail("cannot run " + path + ": " + std::strerror(cause));
    }
    const bool succeeded = waited == pid && status == 0;
    if (!succeeded) {
        fail("");
    }
    return true;
}

void TavixJob::fail(const std::string& cause) const {
    if (!cause.empty()) {
        std::fprintf(stderr, "tavix: %s\n", cause.c_str());
    }
    std::fprintf(stderr, "tavix: %s failed\n", command.c_str());
    std::exit(255);
}

} // namespace tavix
