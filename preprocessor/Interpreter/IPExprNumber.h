#pragma once
// Number reading of the expression evaluator: leading blanks, an optional
// sign, then the longest leading number; the limit on character values.

#include <cstddef>
#include <cstdint>
#include <string>

namespace tavix::preprocessor {

enum NumberRead : int32_t {
    NUMBER_OK = 0,
    NUMBER_NONE = 1,      // no digits: the value is 0
    NUMBER_OVERFLOW = 2,  // does not fit
};

// Decimal into a signed 32-bit value (0 when it does not fit).
NumberRead readDecimal32(const std::string& text, int32_t& value);
// Binary digits, each digit weighted by its power of two (digits other than
// 0 and 1 are taken at face value); a negative number gives 0; the low 32
// bits are kept, but above 0x7FFFFFFF the value counts as not fitting.
NumberRead readBinary32(const std::string& text, int32_t& value);
// Hexadecimal into a signed 32-bit value; up to 32 significant bits keep
// their bit pattern but above 0x7FFFFFFF they count as not fitting.
NumberRead readHex32(const std::string& text, int32_t& value);

// Longest character value an expression produces.
constexpr size_t MAX_CHAR_VALUE = 65536;
// The value cut to MAX_CHAR_VALUE, with an error report when it was longer.
std::string limitCharValue(std::string value);

} // namespace tavix::preprocessor
