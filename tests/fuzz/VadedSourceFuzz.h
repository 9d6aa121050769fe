#pragma once
// Fuzz harness of the source miner over whole sources: any bytes written to
// a file and mined in process as tavix-vaded does (preprocess, parse every
// line, analyse, write the document), each input from the state of a new
// process.
#include <cstddef>
#include <cstdint>
#include <string>

namespace tavix::fuzz {

struct VadedOutcome {
    int status = 0;
    std::string document;

    bool operator==(const VadedOutcome&) const = default;
};

// Mines data once, from a fresh state. Aborts when the run breaks the
// miner's guarantees: a status other than 0 or -1, no document, a document
// that is not well-formed XML or whose root does not match the pools.
VadedOutcome mineSource(const uint8_t* data, std::size_t size);

// Mines data twice; aborts unless both runs give the same document.
VadedOutcome mineSourceTwice(const uint8_t* data, std::size_t size);

} // namespace tavix::fuzz

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size);
