#pragma once
// One phase of a compilation run as a child process: $TAVIX_HOME/bin/<command>
// with "-i input -o output" followed by the phase's option words.
#include <string>
#include <vector>

#include "tools/driver/TavixCompileOption.h"
#include "tools/driver/TavixCompilePhases.h"

namespace tavix {

class TavixJob {
public:
    // PREPROC runs tavixpp with the preprocess option words, ASSEMBLE tavixa
    // with the assembly option words.
    TavixJob(TavixCompilePhases phase, std::string input, const std::string& output,
             const TavixCompileOption& compileOption);

    // Forks, executes $TAVIX_HOME/bin/<command> with argVec (no shell, no path
    // search) and waits for it. True when the child ended with status 0; false
    // when TAVIX_HOME is not set. A child that cannot be created or started,
    // or that fails, ends the driver with status 255; one that could not be
    // started is named with the cause.
    bool execute() const;

    TavixCompilePhases getPhase() const { return phase; }
    const std::string& getInput() const { return input; }

private:
    // "tavix: <cause>" when there is one, then "tavix: <command> failed"; status 255.
    [[noreturn]] void fail(const std::string& cause) const;

    TavixCompilePhases phase;
    std::string command;
    std::string input;
    std::vector<std::string> argVec;
};

} // namespace tavix
