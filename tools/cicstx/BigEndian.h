#pragma once
// Numbers as a program in the virtual machine holds them: big-endian binary
// halfwords and fullwords, and packed decimal.
#include <cstddef>
#include <cstdint>

namespace tavix::cicstx {

inline int32_t getHalfword(const void* at) {
    const auto* p = static_cast<const unsigned char*>(at);
    return static_cast<int16_t>(p[0] << 8 | p[1]);
}

inline int32_t getFullword(const void* at) {
    const auto* p = static_cast<const unsigned char*>(at);
    return static_cast<int32_t>(uint32_t{p[0]} << 24 | uint32_t{p[1]} << 16 | uint32_t{p[2]} << 8 | p[3]);
}

inline void putHalfword(void* at, int32_t value) {
    auto* p = static_cast<unsigned char*>(at);
    p[0] = static_cast<unsigned char>(value >> 8);
    p[1] = static_cast<unsigned char>(value);
}

inline void putFullword(void* at, int32_t value) {
    auto* p = static_cast<unsigned char*>(at);
    for (int i = 3; i >= 0; --i, value >>= 8) p[i] = static_cast<unsigned char>(value);
}

// A non-negative number as packed decimal of `bytes` bytes (2 * bytes - 1
// digits, the high ones dropped) with sign nibble `sign` (0xC or 0xF).
inline void putPacked(void* at, uint64_t value, std::size_t bytes, unsigned sign) {
    auto* p = static_cast<unsigned char*>(at);
    unsigned low = sign;
    for (std::size_t i = bytes; i-- > 0;) {
        const unsigned high = static_cast<unsigned>(value % 10);
        value /= 10;
        p[i] = static_cast<unsigned char>(high << 4 | low);
        low = static_cast<unsigned>(value % 10);
        value /= 10;
    }
}

// The magnitude of a packed decimal number; -1 when a digit or the sign is
// not valid.
inline int64_t getPacked(const void* at, std::size_t bytes) {
    const auto* p = static_cast<const unsigned char*>(at);
    int64_t value = 0;
    for (std::size_t i = 0; i < bytes; ++i) {
        const unsigned high = p[i] >> 4, low = p[i] & 0xF;
        if (high > 9) return -1;
        value = value * 10 + high;
        if (i + 1 == bytes) return low >= 0xA ? value : -1;
        if (low > 9) return -1;
        value = value * 10 + low;
    }
    return -1;
}

} // namespace tavix::cicstx
