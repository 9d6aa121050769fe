/*
 * Classifies the text of an option's argument by its outer shape, without evaluating it. Typed
 * terms build on the quote test, and length references apply the symbol check to what is left
 * after their prefix. The tests take views and keep no state, so they can be called in any order.
 */
#include "host/quarn/ArgumentForm.h"

#include <algorithm>
#include <cctype>

namespace quarn {
namespace {

bool isDecimal(std::string_view arg) {
    return !arg.empty() && std::all_of(arg.begin(), arg.end(), [](char c) { return c >= '0' && c <= '9'; });
}

bool isSymbol(std::string_view arg) {
    return !arg.empty() && std::all_of(arg.begin(), arg.end(), [](char c) { return isSymbolChar(c) || c == '.'; });
}

// T'..' for the type letter T.
bool isTypedTerm(std::string_view arg, char type) {
    return arg.size() >= 3 && std::toupper(static_cast<unsigned char>(arg[0])) == type &&
           isQuotedString(arg.substr(1));
}

} // namespace

bool isSymbolChar(char c) {
    return std::isalnum(static_cast<unsigned char>(c)) || c == '@' || c == '#' || c == '$' || c == '_' || c == '&';
}

bool isRegisterNumber(std::string_view arg) {
    // A two-digit number must start with 1, so 15 passes while 07 and 16 do not.
    return (arg.size() == 1 && isDecimal(arg)) || (arg.size() == 2 && arg[0] == '1' && arg[1] >= '0' && arg[1] <= '5');
}

bool isQuotedString(std::string_view arg) { return arg.size() >= 2 && arg.front() == '\'' && arg.back() == '\''; }

bool isHexTerm(std::string_view arg) { return isTypedTerm(arg, 'X'); }

bool isSelfDefiningTerm(std::string_view arg) {
    return isDecimal(arg) || isHexTerm(arg) || isTypedTerm(arg, 'B') || isTypedTerm(arg, 'C');
}

bool isLengthReference(std::string_view arg) {
    if (arg.size() > 2 && (arg[0] == 'L' || arg[0] == 'l') && arg[1] == '\'')
        return isSymbol(arg.substr(2));
    // The frame SIZE( and ) is six characters, so SIZE(AB) leaves the two characters at offset 5.
    if (arg.size() > 6 && arg.substr(0, 5) == "SIZE(" && arg.back() == ')')
        return isSymbol(arg.substr(5, arg.size() - 6));
    return false;
}

} // namespace quarn
