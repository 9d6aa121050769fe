/*
 * Runs one source string through tavixpp in a temporary directory and returns the exit status,
 * both output streams and the generated text.
 */
#include "BuiltInRun.h"

#include "PreprocessorRun.h"
#include "support/TempDir.h"

namespace pretest {

Preprocessed preprocess(const std::string& source) {
    tavix::test::TempDir dir;
    dir.write("A.asm", source);
    tavix::test::RunOptions options;
    options.workDir = dir.path();
    const tavix::test::RunResult run = runTavixpp({"-i", "A.asm"}, options);
    return {run.status, run.out, run.err, dir.read("A.asmi")};
}

} // namespace pretest
