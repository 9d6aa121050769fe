#pragma once
// Runs the scanner or the parser over an in-memory intermediate source and
// renders what they produce as short texts.
#include <string>
#include <utility>
#include <vector>

namespace bookgen_test {

struct ScannedToken {
    int kind;
    std::string text;  // empty for the single-character tokens, which carry no value of their own
    bool operator==(const ScannedToken&) const = default;
};

struct ScanRun {
    std::vector<ScannedToken> tokens;
    std::vector<std::pair<int, int>> positions;  // line and column of each token
    std::string copied;                          // characters copied to standard output
    std::string errors;                          // standard error
};

struct ParseRun {
    int result = 0;
    std::string records;  // the DSECTs of topModule (renderModule)
    std::string errors;   // standard error
};

// The tokens of text, from the state of a new process unless continuing.
ScanRun scan(const std::string& text);

// Parses text; fresh starts the scanner from the state of a new process.
ParseRun parse(const std::string& text, bool fresh = true);

// "NAME{stmt; stmt}" per DSECT, separated by blanks. A DS statement is
// "DS label operand" with the operand "[dup type prog len scale exp value mod]"
// (absent parts "-", mod B for bit and Y for byte length); an ORG statement is
// "ORG label operands"; unnamed labels are "-".
std::string renderModule();

// Releases the records of topModule.
void releaseModule();

} // namespace bookgen_test
