// Packed-decimal operands: reading, writing and the conversions to and from
// binary integers. An operand is handled as one 128-bit number of nibbles.
#include "vm/instructions/PackedDecimal.h"

#include <array>
#include <cstdlib>
#include <cstring>
#include <iostream>


namespace tavix::vm::packed {

namespace {

using u128 = unsigned __int128;

constexpr uint64_t kTen8 = 100000000ull;
constexpr uint64_t kTen9 = 1000000000ull;
constexpr uint64_t kTen12 = 1000000000000ull;
constexpr uint64_t kTen16 = kTen8 * kTen8;
constexpr uint64_t kTen19 = kTen9 * kTen9 * 10;

// Lengths come from 4-bit length fields or fixed sizes; anything else is a
// caller's mistake, stopped before a buffer is overrun.
inline void checkLength(uint32_t length) {
    if (length == 0 || length > kMaxLength) std::abort();
}

inline uint64_t bigEndian(uint64_t v) {
#if __BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__
    return __builtin_bswap64(v);
#else
    return v;
#endif
}
inline uint32_t bigEndian(uint32_t v) {
#if __BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__
    return __builtin_bswap32(v);
#else
    return v;
#endif
}

// Up to 8 bytes as a big-endian number, without touching bytes outside them
// (two overlapping words when there are 4 or more).
inline uint64_t loadUpTo8(const uint8_t* p, uint32_t n) {
    if (n >= 4) {
        uint32_t first;
        uint32_t last;
        std::memcpy(&first, p, 4);
        std::memcpy(&last, p + n - 4, 4);
        return (uint64_t{bigEndian(first)} << (8 * (n - 4))) | bigEndian(last);
    }
    if (n == 0) return 0;
    return (uint64_t{p[0]} << (8 * (n - 1))) | (uint64_t{p[n / 2]} << (8 * (n - 1 - n / 2))) | p[n - 1];
}

// The low 8 * n bits of `v` (n up to 8) as n big-endian bytes.
inline void storeUpTo8(uint8_t* p, uint32_t n, uint64_t v) {
    if (n >= 4) {
        const uint32_t first = bigEndian(static_cast<uint32_t>(v >> (8 * (n - 4))));
        const uint32_t last = bigEndian(static_cast<uint32_t>(v));
        std::memcpy(p, &first, 4);
        std::memcpy(p + n - 4, &last, 4);
        return;
    }
    if (n == 0) return;
    p[0] = static_cast<uint8_t>(v >> (8 * (n - 1)));
    p[n / 2] = static_cast<uint8_t>(v >> (8 * (n - 1 - n / 2)));
    p[n - 1] = static_cast<uint8_t>(v);
}

// The `length` bytes as a right-aligned big-endian number.
inline u128 loadBytes(const uint8_t* bytes, uint32_t length) {
    if (length <= 8) return loadUpTo8(bytes, length);
    uint64_t low;
    std::memcpy(&low, bytes + length - 8, 8);
    return (u128{loadUpTo8(bytes, length - 8)} << 64) | bigEndian(low);
}

// The low `length` bytes of `value`, big-endian, into `bytes`.
inline void storeBytes(uint8_t* bytes, uint32_t length, u128 value) {
    if (length <= 8) {
        storeUpTo8(bytes, length, static_cast<uint64_t>(value));
        return;
    }
    const uint64_t low = bigEndian(static_cast<uint64_t>(value));
    storeUpTo8(bytes, length - 8, static_cast<uint64_t>(value >> 64));
    std::memcpy(bytes + length - 8, &low, 8);
}

// True when a nibble of `x` is above 9 (n + 6 carries into bit 4).
inline bool hasNibbleAbove9(uint64_t x) {
    constexpr uint64_t k0F = 0x0F0F0F0F0F0F0F0Full;
    constexpr uint64_t k06 = 0x0606060606060606ull;
    constexpr uint64_t k10 = 0x1010101010101010ull;
    return ((((x & k0F) + k06) | (((x >> 4) & k0F) + k06)) & k10) != 0;
}

// Three decimal digits (0-999) as 12 bits of nibbles.
constexpr std::array<uint16_t, 1000> kUnitNibbles = [] {
    std::array<uint16_t, 1000> table{};
    for (uint32_t u = 0; u < 1000; ++u)
        table[u] = static_cast<uint16_t>(((u / 100) << 8) | (((u / 10) % 10) << 4) | (u % 10));
    return table;
}();

// The 16 digit nibbles of `x` (all 0-9) as a binary number: pairs of
// digits, then of pairs, and so on, each combined in one step.
inline uint64_t binaryOf16(uint64_t x) {
    x = (x & 0x0F0F0F0F0F0F0F0Full) + ((x >> 4) & 0x0F0F0F0F0F0F0F0Full) * 10;
    x = (x & 0x00FF00FF00FF00FFull) + ((x >> 8) & 0x00FF00FF00FF00FFull) * 100;
    x = (x & 0x0000FFFF0000FFFFull) + ((x >> 16) & 0x0000FFFF0000FFFFull) * 10000;
    return (x & 0xFFFFFFFFull) + (x >> 32) * kTen8;
}

// Nine digits (below 10^9) as 36 bits of nibbles.
inline uint64_t nineDigits(uint64_t r) {
    return (uint64_t{kUnitNibbles[r / 1000000]} << 24) | (uint64_t{kUnitNibbles[(r / 1000) % 1000]} << 12) |
           kUnitNibbles[r % 1000];
}

// All 20 digits of `m` as nibbles (digit 0 in the low nibble).
inline u128 digitNibbles(uint64_t m) {
    if (m < kTen9) return nineDigits(m);
    const uint64_t q = m / kTen9;
    return (u128{kUnitNibbles[q / kTen9]} << 72) | (u128{nineDigits(q % kTen9)} << 36) | nineDigits(m % kTen9);
}

} // namespace

Operand read(const Memory& memory, uint64_t addr, uint32_t length) {
    checkLength(length);
    Operand op;
    op.length = length;
    op.bcd = loadBytes(memory.getCheckedPtr(addr, length), length);
    const uint64_t low = static_cast<uint64_t>(op.bcd);
    op.sign = low & 0x0F;
    op.digitsValid = !hasNibbleAbove9(static_cast<uint64_t>(op.bcd >> 64)) && !hasNibbleAbove9(low & ~uint64_t{0x0F});
    op.signValid = isSign(op.sign);
    return op;
}

u128 binaryOf(Digits digits) {
    const uint64_t high = static_cast<uint64_t>(digits >> 64);
    const uint64_t low = binaryOf16(static_cast<uint64_t>(digits));
    return high == 0 ? u128{low} : u128{binaryOf16(high)} * kTen16 + low;
}

Digits digitsOf(u128 magnitude, bool& lost) {
    if (magnitude <= UINT64_MAX) {
        lost = false;
        return digitNibbles(static_cast<uint64_t>(magnitude));
    }
    // The low 19 digits, then up to 12 above them.
    const u128 high = magnitude / kTen19;
    const uint64_t low = static_cast<uint64_t>(magnitude - high * kTen19);
    lost = high >= kTen12;
    const uint64_t top = static_cast<uint64_t>(lost ? high % kTen12 : high);
    return (Digits{digitNibbles(top)} << 76) | digitNibbles(low);
}

bool writeDigits(Memory& memory, uint64_t addr, uint32_t length, Digits digits, uint8_t sign) {
    checkLength(length);
    uint8_t* bytes = memory.getCheckedPtr(addr, length);
    const uint32_t shift = 4 * digitCount(length); // at most 124
    const bool lost = (digits >> shift) != 0;
    digits &= (u128{1} << shift) - 1;
    storeBytes(bytes, length, (digits << 4) | (sign & 0x0F));
    return lost;
}

__int128 toInteger(const Operand& op) {
    if (!op.valid()) return 0;
    const __int128 value = static_cast<__int128>(binaryOf(op.digits()));
    return op.negative() ? -value : value;
}

bool fromInteger(Memory& memory, uint64_t addr, uint32_t length, __int128 value) {
    const u128 magnitude =
        value < 0 ? static_cast<u128>(0) - static_cast<u128>(value) : static_cast<u128>(value);
    bool wide;
    const Digits digits = digitsOf(magnitude, wide);
    const bool lost = writeDigits(memory, addr, length, digits, value < 0 ? kMinusSign : kPlusSign);
    return wide || lost;
}

} // namespace tavix::vm::packed
