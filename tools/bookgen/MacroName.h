#pragma once
// Whether a command-line word can name a macro: 1 to 63 letters, digits and
// @ # $ _, not beginning with a digit. Anything else (a ".", a "/", blanks,
// line ends) could not be called by the one-line source or names a path.
#include <cstddef>
#include <string_view>

inline constexpr std::size_t MACRO_NAME_MAX = 63;

bool isValidMacroName(std::string_view name);
