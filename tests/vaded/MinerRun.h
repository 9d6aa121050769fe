#pragma once
// Test helpers: tavix-vaded run in a fresh directory on a source of the cases.
#include <string>
#include <vector>

#include "support/ProgramRunner.h"
#include "support/TempDir.h"

namespace vadedtest {

// The directory of the cases (sources, library members, golden documents).
std::string casesDir();
// The macro and copybook library of the cases.
std::string libraryDir();

// Runs tavix-vaded in `dir` with the arguments as given (STONEGATE_HOME =
// the build tree, TAVIX_MACLIB unset).
tavix::test::RunResult runMiner(const tavix::test::TempDir& dir, const std::vector<std::string>& args);

// Copies cases/<name>.asm into `dir` as <name>.asm and runs the miner on it
// with the case library ("-i <name>.asm -c <lib>") and the extra arguments.
tavix::test::RunResult mineCase(const tavix::test::TempDir& dir, const std::string& name,
                                const std::vector<std::string>& extra = {});

// The document text with the library directory written as "LIB", so that it
// compares across build trees.
std::string portable(std::string document);

// Empty when xmllint accepts the file as well-formed; else its complaint.
std::string xmllintComplaint(const std::string& path);

} // namespace vadedtest
