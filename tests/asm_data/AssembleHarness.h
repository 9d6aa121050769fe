#pragma once
// Runs tavixa on a source written into a fresh directory and reads back what it wrote.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "support/AsmoReader.h"
#include "support/ProgramRunner.h"
#include "support/TempDir.h"

namespace tavix::test {

struct Assembly {
    std::unique_ptr<TempDir> dir; // holds the source, the object file and side files
    RunResult run;
    AsmoObject object; // empty when no object file was written
    bool objectWritten = false;

    // The image bytes at [location, location + count); shorter when the image ends first.
    std::vector<uint8_t> bytes(uint64_t location, size_t count) const;
    // Lines of standard error that hold "TAVIXE<number>".
    std::vector<std::string> reportLines(int number) const;
    // True when some report line holds "line <line>:", "TAVIXE<number>" and `detail`.
    bool reported(int line, int number, const std::string& detail = "") const;
};

// One statement in the intermediate layout: name padded to 12 columns, operation to 10.
std::string statement(const std::string& name, const std::string& operation, const std::string& operands = "");

// Assembles `source` as PGM.asmi (module PGM) with tavixa -i PGM.asmi -o PGM.asmo.
Assembly assemble(const std::string& source, const std::vector<std::string>& extraArgs = {});

// Assembles the statement lines between "PGM CSECT" and END.
Assembly assembleBody(const std::vector<std::string>& lines);

// Bytes from a hexadecimal text; blanks are ignored ("00 0A BC").
std::vector<uint8_t> hexBytes(const std::string& text);
std::string hexText(const std::vector<uint8_t>& bytes);

} // namespace tavix::test
