#pragma once
// Runs the miner's scanner or scanner and parser over one line, the way the
// driver does, and collects what they produced.
#include <cstdint>
#include <string>
#include <vector>

#include "vaded/AST/AST.h"
#include "vaded/Parser/VadedFactory.h"

namespace vaded_test {

struct ScannedToken {
    std::string kind;  // token kind name, e.g. "SYMBOL"
    std::string text;  // token text
    uint32_t line;
    uint32_t beginColumn;
    uint32_t endColumn;  // one past the last character
};

struct ScanResult {
    std::vector<ScannedToken> tokens;  // up to, not including, TOK_EOF
    std::string echoed;                // what the scanner wrote to its output stream
};

// Scans `line` (line number `lineNo` of prog.asm) up to TOK_EOF.
ScanResult scanLine(const std::string& line, uint32_t lineNo = 1);

// "KIND:text KIND:text ..." of the tokens.
std::string tokenKinds(const ScanResult& scan);

struct ParseResult {
    int status;                              // parser result
    tavix_vaded::Instruction* instruction;   // appended instruction, or null
    std::string errors;                      // standard error output
};

// Parses `line` as line `lineNo` of prog.asm with a fresh driver.
ParseResult parseLine(const std::string& line, int32_t lineNo = 1);

// Empties the error pool and clears the process-wide data-statement switch.
void resetScannerState();

// Codes of the pool's records, with their keywords: "1000:? 1006:...".
std::string recordedErrors();

} // namespace vaded_test
