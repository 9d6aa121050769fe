#pragma once
// Programs compiled by tavix for a test: a source compiled once per build. The files tavix writes
// are kept under the build tree, keyed by the command, its environment, every file of the
// directory it compiles in, and the identity of the programs, libraries and macro libraries that
// compile it; the same compile again copies them into the new directory.
#include <filesystem>
#include <string>
#include <vector>

#include "support/ProgramRunner.h"

namespace tavix::test {

// `tavix <args>` with `options` (whose workDir holds the sources), or, when the same compile
// succeeded before, the files it wrote copied into options.workDir and its status and output.
RunResult compileWithTavix(const std::vector<std::string>& args, const RunOptions& options);

} // namespace tavix::test
