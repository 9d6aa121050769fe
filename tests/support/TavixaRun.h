#pragma once
// Runs the real tavixa on a source written by a test and reads what it wrote.
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "support/AsmoReader.h"
#include "support/ProgramRunner.h"
#include "support/TempDir.h"

namespace tavix::test {

struct Assembly {
    std::unique_ptr<TempDir> dir; // the directory assemble made itself; null in the caller's
    RunResult run;
    bool objectWritten = false;
    AsmoObject asmo; // read when the object file was written
    std::string source; // the source file as tavixa was told it: "<name>.asmi"

    // The image bytes at [location, location + count); shorter when the image ends first.
    std::vector<uint8_t> bytes(uint64_t location, size_t count) const;
    // Lines of standard error that hold "TAVIXE<number>".
    std::vector<std::string> reportLines(int number) const;
    // True when some report line begins "<source>: line <line>:" and holds "TAVIXE<number>"
    // and `detail`.
    bool reported(int line, int number, const std::string& detail = "") const;
};

// Writes `source` as <dir>/<name>.asmi and runs `tavixa -i <name>.asmi -o <name>.asmo
// <extra>` with the directory as working directory.
Assembly assemble(const TempDir& dir, const std::string& name, const std::string& source,
                  const std::vector<std::string>& extra = {});

// The same for PGM.asmi (module PGM) in a directory of its own, kept in `dir`.
Assembly assemble(const std::string& source, const std::vector<std::string>& extra = {});

// Runs tavixa with the argument list as given, in `workDir`.
RunResult runTavixa(const std::vector<std::string>& args, const std::filesystem::path& workDir);

} // namespace tavix::test
