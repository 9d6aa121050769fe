// The syntax of nominal values by constant type: blanks for readability, allowed characters.
#include "common/CommUtils.h"

#include <algorithm>

namespace tavix {

namespace {

bool isDecimalDigit(char c)
{
    return c >= '0' && c <= '9';
}

bool isHexadecimalDigit(char c)
{
    return isDecimalDigit(c) || (c >= 'A' && c <= 'F') || (c >= 'a' && c <= 'f');
}

bool isBinaryDigit(char c)
{
    return c == '0' || c == '1';
}

bool isSign(char c)
{
    return c == '+' || c == '-';
}

// Position of the first character at or after `at` that is not a digit of `isDigit`.
template <typename DigitTest>
size_t skipDigits(const std::string& text, size_t at, DigitTest isDigit)
{
    while (at < text.size() && isDigit(text[at])) {
        ++at;
    }
    return at;
}

size_t firstNotOf(const std::string& text, bool (*isDigit)(char))
{
    const size_t at = skipDigits(text, 0, isDigit);
    return at == text.size() ? std::string::npos : at;
}

struct DecimalNumber {
    size_t end;    // position after the number
    bool anyDigit; // a digit before or after the point
};

// [sign] [digits] [. [digits]] from `at`.
DecimalNumber scanDecimalNumber(const std::string& text, size_t at)
{
    if (at < text.size() && isSign(text[at])) {
        ++at;
    }
    DecimalNumber number{skipDigits(text, at, isDecimalDigit), false};
    number.anyDigit = number.end > at;
    if (number.end < text.size() && text[number.end] == '.') {
        const size_t fractionEnd = skipDigits(text, number.end + 1, isDecimalDigit);
        number.anyDigit = number.anyDigit || fractionEnd > number.end + 1;
        number.end = fractionEnd;
    }
    return number;
}

// A decimal number, with an exponent where allowed. An empty text is sound (zero); a
// sign, point or exponent letter without digits is not.
size_t checkDecimal(const std::string& text, bool exponentAllowed)
{
    if (text.empty()) {
        return std::string::npos;
    }
    const DecimalNumber number = scanDecimalNumber(text, 0);
    if (!number.anyDigit) {
        return number.end;
    }
    size_t at = number.end;
    if (exponentAllowed && at < text.size() && (text[at] == 'E' || text[at] == 'e')) {
        at = at + 1 < text.size() && isSign(text[at + 1]) ? at + 2 : at + 1;
        const size_t digitsEnd = skipDigits(text, at, isDecimalDigit);
        if (digitsEnd == at) {
            return at;
        }
        at = digitsEnd;
    }
    return at == text.size() ? std::string::npos : at;
}

bool ignoresBlanks(DataType dataTy)
{
    switch (dataTy) {
    case I_TYPE_B: case I_TYPE_D: case I_TYPE_F: case I_TYPE_H:
    case I_TYPE_P: case I_TYPE_X: case I_TYPE_Z:
        return true;
    default:
        return false;
    }
}

} // namespace

std::string CommUtils::withoutReadingBlanks(const std::string& text, DataType dataTy)
{
    if (!ignoresBlanks(dataTy) || text.find(' ') == std::string::npos) {
        return text;
    }
    std::string squeezed = text;
    squeezed.erase(std::remove(squeezed.begin(), squeezed.end(), ' '), squeezed.end());
    return squeezed;
}

size_t CommUtils::findInvalidNominalChar(const std::string& text, DataType dataTy)
{
    switch (dataTy) {
    case I_TYPE_X:
        return firstNotOf(text, isHexadecimalDigit);
    case I_TYPE_B:
        return firstNotOf(text, isBinaryDigit);
    case I_TYPE_P: case I_TYPE_Z:
        return checkDecimal(text, false);
    case I_TYPE_F: case I_TYPE_H: case I_TYPE_D:
        return checkDecimal(text, true);
    default:
        return std::string::npos;
    }
}

} // namespace tavix
