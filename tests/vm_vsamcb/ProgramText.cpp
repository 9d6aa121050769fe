/*
 * Builds assembler statements for the test programs and the storage dumps expected from them. A
 * dump is made by filling a Bytes block by offset and formatting it; words does this for whole
 * fullwords.
 */
#include "ProgramText.h"

#include <cstdio>

namespace tavix::test {

// Padding to 71 characters puts the X in column 72, so a continued part may hold at most 62
// characters if first, 56 if later.
std::string continued(const std::vector<std::string>& parts) {
    std::string text;
    for (std::size_t n = 0; n < parts.size(); ++n) {
        std::string line = std::string(n == 0 ? 9 : 15, ' ') + parts[n];
        if (n + 1 < parts.size()) line += std::string(71 - line.size(), ' ') + "X";
        text += line + "\n";
    }
    return text;
}

// The block never grows: offset plus the number of values must stay within its length.
Bytes& Bytes::put(std::size_t offset, const std::vector<uint8_t>& values) {
    for (std::size_t n = 0; n < values.size(); ++n) bytes_[offset + n] = values[n];
    return *this;
}

Bytes& Bytes::text(std::size_t offset, const std::string& chars) {
    for (std::size_t n = 0; n < chars.size(); ++n) bytes_[offset + n] = static_cast<uint8_t>(chars[n]);
    return *this;
}

// The length is decimal, padded to 16 digits.
std::string Bytes::dump() const {
    std::string hex;
    for (uint8_t b : bytes_) {
        char digits[3];
        std::snprintf(digits, sizeof digits, "%02x", b);
        hex += digits;
    }
    char length[32];
    std::snprintf(length, sizeof length, "%016zu", bytes_.size());
    return std::string("Length=[") + length + "], Hex=[0x" + hex + "]\n";
}

std::string words(const std::vector<uint32_t>& values) {
    Bytes bytes(values.size() * 4);
    for (std::size_t n = 0; n < values.size(); ++n) {
        const uint32_t v = values[n];
        bytes.put(n * 4, {static_cast<uint8_t>(v >> 24), static_cast<uint8_t>(v >> 16), static_cast<uint8_t>(v >> 8),
                          static_cast<uint8_t>(v)});
    }
    return bytes.dump();
}

} // namespace tavix::test
