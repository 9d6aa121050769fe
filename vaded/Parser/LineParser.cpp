#include "vaded/Parser/LineParser.h"

#include "vaded/Parser/VadedFactory.h"

namespace tavix_vaded {

// No echo stream of the scanner's own: what no rule takes goes to standard output.
LineParser::LineParser(VadedFactory& driver) : driver_(driver), scanner_(nullptr, nullptr), parser_(driver) {}

int LineParser::parse(std::string_view line, bool trace)
{
    scanner_.startLine(line);
    scanner_.set_debug(trace ? 1 : 0);
    parser_.set_debug_level(trace ? 1 : 0);
    driver_.Lexer = &scanner_;
    const int result = parser_.parse();
    driver_.Lexer = nullptr;
    return result;
}

} // namespace tavix_vaded
