#pragma once
// Runs the built tavixif in a directory and reads what it left there.
#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "support/ProgramRunner.h"

namespace tavix::test {

using Lines = std::vector<std::string>;

RunResult runTavixif(const std::filesystem::path& dir, const std::vector<std::string>& args);
// The lines of a file (each ended by "\n"); a last line without its end is kept as one.
Lines fileLines(const std::filesystem::path& file);
// Names of the files in a directory.
std::set<std::string> filesIn(const std::filesystem::path& dir);

} // namespace tavix::test
