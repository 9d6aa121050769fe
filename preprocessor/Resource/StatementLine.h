#pragma once
// One statement of a built-in's text in the intermediate source's column layout.
#include <string>

namespace tavix::preprocessor {

// name (left out when it begins with '.') padded to 12 columns, operation code padded to
// 10, operand, "\n". A name of 12 or more characters is followed by one blank, the
// operation code, one blank and the operand. The blanks stay when the operand is empty.
std::string statementLine(const std::string& name, const std::string& opcode, const std::string& operand);

} // namespace tavix::preprocessor
