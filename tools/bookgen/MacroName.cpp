/*
 * Checks a word by explicit character ranges, so the result does not depend on the locale.
 */
#include "MacroName.h"

namespace {

bool isLetter(char c)
{
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '@' || c == '#' || c == '$' || c == '_';
}

bool isDigit(char c)
{
    return c >= '0' && c <= '9';
}

} // namespace

bool isValidMacroName(std::string_view name)
{
    // The empty test must come first, because front() needs a character. "A1" passes, "1A" fails
    // here.
    if (name.empty() || name.size() > MACRO_NAME_MAX || !isLetter(name.front()))
        return false;
    for (char c : name)
        if (!isLetter(c) && !isDigit(c))
            return false;
    return true;
}
