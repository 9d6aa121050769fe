#pragma once
// A value as the messages show it: X'..' with `digits` hexadecimal digits.
#include <cstdint>
#include <cstdio>
#include <string>

namespace tavix {
inline std::string hexText(uint64_t value, int digits) {
    char text[24];
    std::snprintf(text, sizeof text, "X'%0*llX'", digits, static_cast<unsigned long long>(value));
    return text;
}
} // namespace tavix
