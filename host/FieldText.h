#pragma once
// Names as callers pass them: fields of fixed size that end at the first blank
// or NUL.
#include <string>
#include <string_view>

#include "common/HexText.h"

namespace tavix::host {

// The text of the field at `field` of at most `size` bytes, up to its first
// blank or NUL; empty for a null field.
std::string fieldText(const char* field, std::size_t size);

// Longest text read from a name argument: room to see that a name is too long.
inline constexpr std::size_t kMaxNameText = 64;

// A name argument of `size` bytes (negative: NUL-ended), as fieldText.
std::string nameArgument(const char* name, int size);

using tavix::hexText;

// A byte as a print column shows it: X'20' to X'7E' as it is, any other byte
// as '.'; printableText does so with each byte.
char printableByte(char byte);
std::string printableText(std::string_view bytes);

// Copies text into a field of `size` bytes, padded with `pad`.
void fillField(char* field, std::size_t size, const std::string& text, char pad);

} // namespace tavix::host
