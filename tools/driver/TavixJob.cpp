#include "tools/driver/TavixJob.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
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

    const pid_t pid = fork();
    if (pid == 0) {
        execv(path.c_str(), argv.data());
        _exit(255);
    }
    bool succeeded = false;
    if (pid < 0) {
        std::fprintf(stderr, "tavix: calling %s failed\n", command.c_str());
    } else {
        int status = 0;
        pid_t waited;
        do {
            waited = waitpid(pid, &status, 0);
        } while (waited < 0 && errno == EINTR);
        succeeded = waited == pid && status == 0;
    }
    if (succeeded) {
        return true;
    }
    std::fprintf(stderr, "tavix: %s failed\n", command.c_str());
    std::exit(255);
}

} // namespace tavix
