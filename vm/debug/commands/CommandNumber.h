#pragma once
// Numbers in command options: optional leading white space, an optional
// sign, then digits (hexadecimal ones may have a 0x prefix); whatever follows
// the digits is ignored.
#include <cstdint>
#include <optional>
#include <string>

namespace tavix::vm {

// The value when the text begins with a number, whatever its size (saturated).
std::optional<int64_t> LeadingNumber(const std::string& text, int base);

// The value when the text begins with a number that fits a signed 32-bit value.
std::optional<int32_t> ParseInt32(const std::string& text, int base);

inline std::optional<int32_t> ParseDecimal(const std::string& text) { return ParseInt32(text, 10); }
inline std::optional<int32_t> ParseHex(const std::string& text) { return ParseInt32(text, 16); }

} // namespace tavix::vm
