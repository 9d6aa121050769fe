/*
 * Turns one phase into a child process and waits for its end. The constructor fixes the program
 * and its words, so execute() has only the path under TAVIX_HOME to add. Without TAVIX_HOME it
 * returns false before anything starts; the later failures leave through fail() and do not return.
 */
#include "tools/driver/TavixJob.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iostream>

#include "common/ChildProgram.h"

namespace tavix {

TavixJob::TavixJob(TavixCompilePhases phase, std::string input, const std::string& output,
                   const TavixCompileOption& compileOption)
    : phase(phase), command(phase == TAVIX_PHASE_PREPROC ? "tavixpp" : "tavixa"), input(std::move(input)) {
    const std::vector<std::string>& optionWords = phase == TAVIX_PHASE_PREPROC ? compileOption.getPreprocessOptionVec()
                                                                               : compileOption.getAssemblyOptionVec();
    // The member is read here because the parameter of the same name has already been moved from.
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
    // These pointers borrow from path and argVec, so both must stay unchanged until the child has
    // started.
    std::vector<char*> argv;
    argv.push_back(const_cast<char*>(path.c_str()));
    for (const std::string& word : argVec) {
        argv.push_back(const_cast<char*>(word.c_str()));
    }
    argv.push_back(nullptr);

    // Nothing buffered may be written twice, once by each process.
    std::cout.flush();
    std::fflush(nullptr);

    const ChildStart child = startChildProgram(argv.data(), false);
    if (child.pid < 0) {
        fail(std::string("calling ") + command + " failed: " + std::strerror(child.error));
    }
    // A child that could not run the program still has a pid and is waited for before its error is
    // reported.
    const int status = waitForChild(child.pid);
    if (child.error != 0) {
        fail("cannot run " + path + ": " + std::strerror(child.error));
    }
    if (status != 0) {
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
