#include "PreprocessorRun.h"

#include <cerrno>
#include <cstdio>
#include <spawn.h>
#include <sys/wait.h>

extern char** environ;

bool runPreprocessor(const std::string& source)
{
    std::string program = "tavixpp";
    std::string option = "-i";
    std::string input = source;
    char* argv[] = {program.data(), option.data(), input.data(), nullptr};
    std::fflush(nullptr); // the child must not repeat buffered output
    pid_t child = 0;
    if (posix_spawnp(&child, program.c_str(), nullptr, nullptr, argv, environ) != 0)
        return false;
    int status = 0;
    while (waitpid(child, &status, 0) < 0) {
        if (errno != EINTR)
            return false;
    }
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}
