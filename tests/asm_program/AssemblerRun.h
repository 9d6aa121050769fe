#pragma once
// Runs the real tavixa on a source in a temporary directory and reads what it wrote.
#include <filesystem>
#include <string>
#include <vector>

#include "support/AsmoReader.h"
#include "support/ProgramRunner.h"
#include "support/TempDir.h"

namespace tavix::test {

struct Assembly {
    RunResult run;
    std::filesystem::path object; // the -o path
    bool objectWritten = false;
    AsmoObject asmo; // parsed when the object was written
};

// Writes `source` as <dir>/<name>.asmi and runs `tavixa -i <name>.asmi -o <name>.asmo
// <extra>` with the directory as working directory.
Assembly assemble(const TempDir& dir, const std::string& name, const std::string& source,
                  const std::vector<std::string>& extra = {});

// Runs tavixa with the argument list as given, in `workDir`.
RunResult runTavixa(const std::vector<std::string>& args, const std::filesystem::path& workDir);

// A statement line of the intermediate source: name and operation padded to 12 and 10.
std::string line(const std::string& name, const std::string& operation, const std::string& operands = "");

// Count of non-overlapping occurrences of `what` in `text`.
size_t occurrences(const std::string& text, const std::string& what);

// The label record's location, or -1 when the object has no label of that text.
int64_t labelLocation(const AsmoObject& asmo, const std::string& text);

} // namespace tavix::test
