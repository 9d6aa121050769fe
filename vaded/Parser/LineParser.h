#pragma once
// The statement scanner and grammar over one line of preprocessed text after
// another, for one driver: the grammar appends each line's instruction to the
// driver's source and records what it refuses. A line is parsed as by a new
// scanner and parser; both are kept from line to line.
#include <string_view>

#include "vaded/Parser/VadedParser.hh"
#include "vaded/Parser/VadedScanner.h"

namespace tavix_vaded {

class VadedFactory;

class LineParser {
public:
    explicit LineParser(VadedFactory& driver);

    // Parses the line as line GetLineCount() of the driver's input, with
    // traces on standard error when `trace` is set; the parser's result.
    int parse(std::string_view line, bool trace);

private:
    VadedFactory& driver_;
    VadedScanner scanner_;
    VadedParser parser_;
};

} // namespace tavix_vaded
