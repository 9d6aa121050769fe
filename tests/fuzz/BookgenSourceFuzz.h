#pragma once
// Fuzz harness of bookgen over intermediate sources: any bytes read in memory
// as bookgen -i reads a file (scan, parse, analyse, write the copybook), each
// input from the state of a new process.
#include <cstddef>
#include <cstdint>
#include <string>

namespace tavix::fuzz {

struct BookgenOutcome {
    int parseStatus = 0;     // yyparse: 0, 1 or 2
    int analyzeStatus = -1;  // -1 when the parse failed
    int writeStatus = -1;    // -1 when no copybook was written
    std::string copybook;

    bool operator==(const BookgenOutcome&) const = default;
};

// Converts data once. Aborts when the run breaks bookgen's guarantees: a
// status outside the documented ones, a copybook line longer than 72 columns.
BookgenOutcome convertSource(const uint8_t* data, std::size_t size);

// Converts data twice; aborts unless both runs give the same outcome.
BookgenOutcome convertSourceTwice(const uint8_t* data, std::size_t size);

} // namespace tavix::fuzz

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size);
