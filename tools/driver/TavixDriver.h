#pragma once
// The compile driver: reads the command line, plans one compilation per input
// and runs them in input order.
#include <memory>
#include <string>
#include <vector>

#include "tools/driver/TavixCompilation.h"
#include "tools/driver/TavixCompileOption.h"
#include "tools/driver/TavixCompilePhases.h"

namespace tavix {

class TavixDriver {
public:
    // `args`: the command-line words after the program name.
    explicit TavixDriver(std::vector<std::string> args);

    // 0 when the words are acceptable, -1 after a usage error. --list,
    // --version, --help and -H end the process with status 0.
    int parsingArgumentList();
    // Plans every compilation before any child runs. Returns 0.
    int buildCompilation();
    // Runs the compilations in input order; -1 at the first that fails.
    int executeCompilation();

    static void printHelp();
    static void printVersion();

private:
    TavixCompilePhases startPhase = TAVIX_PHASE_PREPROC;
    TavixCompilePhases lastPhase = TAVIX_PHASE_ASSEMBLE;
    std::string outputName;
    std::vector<std::string> args;
    std::vector<std::string> inputFileList;
    TavixCompileOption compileOption;
    std::vector<std::unique_ptr<TavixCompilation>> compilationList;
};

} // namespace tavix
