#pragma once
// Where a statement's operand ends and its remark begins.
#include <cstddef>
#include <string>

namespace tavix::preprocessor {

// The operand up to its remark: the first blank outside strings and
// parentheses that follows a non-blank.
std::string removeOperandRemark(const std::string& operand);
// True when the quote at pos opens or closes a string (not the quote of an
// attribute reference such as L'X).
bool isQuoteForLiteral(const std::string& text, size_t pos, bool inString);

} // namespace tavix::preprocessor
