#pragma once
// The written forms of an option's argument that decide how it is passed.
#include <string_view>

namespace quarn {

bool isSymbolChar(char c);                    // letter, digit, @ # $ _ or & of a variable
bool isRegisterNumber(std::string_view arg);  // 0 .. 15
bool isQuotedString(std::string_view arg);    // 'text'
bool isHexTerm(std::string_view arg);         // X'..'
bool isSelfDefiningTerm(std::string_view arg); // 123, X'..', B'..', C'..'
bool isLengthReference(std::string_view arg); // L'symbol or SIZE(symbol)

} // namespace quarn
