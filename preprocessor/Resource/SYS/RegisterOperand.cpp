/*
 * Recognizes and unpacks register operands in two steps: "(R3" already counts as register form but
 * yields no register, which lets a caller report it as malformed.
 */
#include "preprocessor/Resource/SYS/RegisterOperand.h"

namespace tavix::preprocessor {

bool isRegisterForm(const std::string& value) {
    return !value.empty() && value.front() == '(';
}

std::optional<std::string> registerInParentheses(const std::string& value) {
    if (value.size() < 3 || value.front() != '(' || value.back() != ')') {
        return std::nullopt;
    }
    std::string inner = value.substr(1, value.size() - 2);
    if (inner.find_first_of("(),") != std::string::npos) {
        return std::nullopt;
    }
    // The text is not checked further: "(ABC)" gives "ABC".
    return inner;
}

} // namespace tavix::preprocessor
