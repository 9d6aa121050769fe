#include "preprocessor/LineHandler/OperandRemark.h"

namespace tavix::preprocessor {

std::string removeOperandRemark(const std::string& operand) {
    // Only a blank can end the operand.
    if (operand.find(' ') == std::string::npos)
        return operand;
    bool inString = false;
    int depth = 0;
    for (size_t i = 0; i < operand.size(); ++i) {
        char c = operand[i];
        if (c == ' ') {
            if (depth == 0 && !inString && i != 0 && operand[i - 1] != ' ')
                return operand.substr(0, i);
        } else if (c == '\'') {
            if (isQuoteForLiteral(operand, i, inString))
                inString = !inString;
        } else if (!inString) {
            if (c == '(')
                ++depth;
            else if (c == ')')
                --depth;
        }
    }
    return operand;
}

bool isQuoteForLiteral(const std::string& text, size_t pos, bool inString) {
    if (pos == 0)
        return true;
    switch (text[pos - 1]) {
    case 'D': case 'I': case 'K': case 'L': case 'N': case 'O': case 'S': case 'T':
        return inString;
    default:
        return true;
    }
}

} // namespace tavix::preprocessor
