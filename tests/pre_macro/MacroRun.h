#pragma once
// Runs tavixpp on one source in a temporary directory, with a macro library
// of its own as TAVIX_MACLIB.
#include <string>
#include <utility>
#include <vector>

namespace macrotest {

using Library = std::vector<std::pair<std::string, std::string>>;

struct Result {
    int status = -1;
    std::string out;  // standard output
    std::string err;  // standard error
    std::string asmi; // the intermediate source; empty when none was written
};

// The source is written as A.asm, each library entry (name, text) under
// lib/. Extra arguments follow "-i A.asm".
Result preprocess(const std::string& source, const Library& library = {}, const std::vector<std::string>& extra = {});

// One line of the intermediate source with its line end: the name in
// columns 1-12, the operation padded to 10 characters, the operand.
std::string row(const std::string& name, const std::string& operation, const std::string& operand);

// A source card: name from column 1, operation from column 10, operand
// from column 16, and a line end.
std::string card(const std::string& name, const std::string& operation, const std::string& operand = "");

} // namespace macrotest
