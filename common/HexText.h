#pragma once
// Bytes as upper-case hexadecimal, two digits each.
#include <string>
#include <string_view>

namespace tavix {

inline std::string hexText(std::string_view bytes)
{
    static const char digits[] = "0123456789ABCDEF";
    std::string text;
    text.reserve(bytes.size() * 2);
    for (const unsigned char c : bytes) {
        text += digits[c >> 4];
        text += digits[c & 0x0F];
    }
    return text;
}

} // namespace tavix
