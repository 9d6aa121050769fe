#pragma once
// The register of an operand written as a one-member sublist, such as (R3).
#include <optional>
#include <string>

namespace tavix::preprocessor {

// True when `value` begins with '(' and so names a register.
bool isRegisterForm(const std::string& value);

// The text between the parentheses of "(reg)"; nothing when the sublist is empty,
// has more than one member or nests parentheses.
std::optional<std::string> registerInParentheses(const std::string& value);

} // namespace tavix::preprocessor
