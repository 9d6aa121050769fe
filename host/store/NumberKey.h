#pragma once
// Records kept by number (a relative byte address, a relative record number)
// in a record store: the number as an 8-byte big-endian key, so that key order
// is number order.
#include <cstdint>
#include <string>
#include <string_view>

namespace tavix::host {

inline std::string numberKey(std::uint64_t number) {
    std::string key(8, '\0');
    for (int i = 7; i >= 0; --i, number >>= 8) key[static_cast<std::size_t>(i)] = static_cast<char>(number & 0xFF);
    return key;
}

// The number of a key numberKey made.
inline std::uint64_t keyNumber(std::string_view key) {
    std::uint64_t number = 0;
    for (const char byte : key) number = number << 8 | static_cast<unsigned char>(byte);
    return number;
}

} // namespace tavix::host
