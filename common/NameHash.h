#pragma once
// A 64-bit FNV-1a hash of a name: the short, stable stand-in for a name too long for a file name.
#include <cstdint>
#include <string_view>

namespace tavix {

inline std::uint64_t nameHash(std::string_view bytes)
{
    std::uint64_t hash = 14695981039346656037ULL;
    for (const unsigned char byte : bytes) {
        hash = (hash ^ byte) * 1099511628211ULL;
    }
    return hash;
}

} // namespace tavix
