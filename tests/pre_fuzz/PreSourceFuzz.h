#pragma once
// Fuzz harness of the preprocessor over whole sources: any bytes written to a
// file and preprocessed in memory as tavixpp does (read, parse, blocks,
// interpreter), each input from the state of a new process.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace tavix::fuzz {

// What one run left: the result, the generated text and the error records
// ("file:line: message").
struct PreOutcome {
    int rc = 0;
    std::string output;
    std::vector<std::string> errors;
    // Entries kept by the process-wide error handler: severe, error, warning.
    bool severe = false;
    bool error = false;
    bool warning = false;

    bool operator==(const PreOutcome&) const = default;
};

// Puts every process-wide table, pool and control block of the preprocessor
// back to its state at process start.
void resetPreprocessor();

// Preprocesses data once, from a fresh state. Aborts when the result breaks
// the preprocessor's guarantees (result value, error records, lines
// of 1024 characters or more, .asmi layout).
PreOutcome preprocessSource(const uint8_t* data, std::size_t size);

// Preprocesses data twice; aborts unless both runs agree (nothing of the
// first run may leak into the second). Returns the outcome.
PreOutcome preprocessSourceTwice(const uint8_t* data, std::size_t size);

} // namespace tavix::fuzz

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size);
