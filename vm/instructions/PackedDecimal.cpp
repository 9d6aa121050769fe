// Packed-decimal operands: reading, writing and the conversions to and from
// decNumber and integers. An operand is handled as one 128-bit number of
// nibbles; decNumber's units of three digits map to 12-bit fields of it.
#include "vm/instructions/PackedDecimal.h"

#include <array>
#include <cstdlib>
#include <cstring>
#include <iostream>

#include "error/TavixErrorHandler.h"

namespace tavix::vm::packed {

namespace {

static_assert(DECDPUN == 3, "units of three digits are assumed");

using u128 = unsigned __int128;

constexpr uint32_t kMaxUnits = 11; // 31 digits
constexpr uint64_t kTen9 = 1000000000ull;
constexpr uint64_t kTen18 = kTen9 * kTen9;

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

// The three digits in the low 12 bits of `nibbles` as a number 0-999.
inline uint32_t unitOf(uint64_t nibbles) {
    const uint32_t f = static_cast<uint32_t>(nibbles) & 0xFFF;
    return (f >> 8) * 100 + ((f >> 4) & 0x0F) * 10 + (f & 0x0F);
}

// Nine digits (below 10^9) as 36 bits of nibbles.
inline uint64_t nineDigits(uint64_t r) {
    return (uint64_t{kUnitNibbles[r / 1000000]} << 24) | (uint64_t{kUnitNibbles[(r / 1000) % 1000]} << 12) |
           kUnitNibbles[r % 1000];
}

// All 20 digits of `m` as nibbles (digit 0 in the low nibble).
inline u128 digitNibbles(uint64_t m) {
    const uint64_t q = m / kTen9;
    return (u128{kUnitNibbles[q / kTen9]} << 72) | (u128{nineDigits(q % kTen9)} << 36) | nineDigits(m % kTen9);
}

// Stores the digit nibbles `digits` (digit 0 lowest) and `sign` as the
// `length` bytes at `bytes`; true when nonzero digits do not fit.
bool storeDigits(uint8_t* bytes, uint32_t length, u128 digits, uint8_t sign) {
    const uint32_t shift = 4 * digitCount(length); // at most 124
    const bool lost = (digits >> shift) != 0;
    digits &= (u128{1} << shift) - 1;
    storeBytes(bytes, length, (digits << 4) | sign);
    return lost;
}

// Digit nibbles of a magnitude of up to 128 bits; `lost` when it has more
// than 31 digits (the low-order 31 are returned).
u128 magnitudeNibbles(u128 magnitude, bool& lost) {
    if (magnitude <= UINT64_MAX) {
        lost = false;
        return digitNibbles(static_cast<uint64_t>(magnitude));
    }
    u128 digits = 0;
    for (uint32_t i = 0; i < kMaxDigits; ++i, magnitude /= 10)
        digits |= (magnitude % 10) << (4 * i);
    lost = magnitude != 0;
    return digits;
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

void writeDigits(Memory& memory, uint64_t addr, uint32_t length, const uint8_t* digits, uint8_t sign) {
    checkLength(length);
    uint8_t* bytes = memory.getCheckedPtr(addr, length);
    const uint32_t count = digitCount(length);
    u128 value = sign & 0x0F;
    for (uint32_t i = 0; i < count; ++i)
        value |= u128{static_cast<uint8_t>(digits[i] & 0x0F)} << (4 * (count - i));
    storeBytes(bytes, length, value);
}

void toNumber(const Operand& op, decNumber* number) {
    decNumberZero(number);
    if (!op.valid()) return;
    const u128 digits = op.bcd >> 4;
    if (digits != 0) {
        const uint64_t high = static_cast<uint64_t>(digits >> 64);
        const uint64_t low = static_cast<uint64_t>(digits);
        const uint32_t bits = high != 0 ? 128 - static_cast<uint32_t>(__builtin_clzll(high))
                                        : 64 - static_cast<uint32_t>(__builtin_clzll(low));
        const uint32_t n = (bits + 3) / 4;
        const uint32_t units = (n + 2) / 3;
        // Units 0-4 (15 digits) from the low word, the rest from bits 60 up.
        uint64_t rest = low;
        for (uint32_t k = 0; k < units && k < 5; ++k, rest >>= 12)
            number->lsu[k] = static_cast<decNumberUnit>(unitOf(rest));
        rest = static_cast<uint64_t>(digits >> 60);
        for (uint32_t k = 5; k < units; ++k, rest >>= 12)
            number->lsu[k] = static_cast<decNumberUnit>(unitOf(rest));
        number->digits = static_cast<int32_t>(n);
    }
    if (op.negative()) number->bits = DECNEG;
}

__int128 toInteger(const Operand& op) {
    if (!op.valid()) return 0;
    const u128 digits = op.bcd >> 4;
    uint64_t low = 0;  // units 0 to 5: digits 0-17
    uint64_t high = 0; // units 6 to 10: digits 18-30
    for (uint32_t k = 6; k-- > 0;)
        low = low * 1000 + unitOf(static_cast<uint64_t>(digits >> (12 * k)));
    for (uint32_t k = kMaxUnits; k-- > 6;)
        high = high * 1000 + unitOf(static_cast<uint64_t>(digits >> (12 * k)));
    const __int128 value = static_cast<__int128>(high) * kTen18 + low;
    return op.negative() ? -value : value;
}

bool fromNumber(Memory& memory, uint64_t addr, uint32_t length, const decNumber* number) {
    checkLength(length);
    if (!decNumberIsFinite(number) || number->exponent < 0) return false;
    u128 digits = 0;
    if (!decNumberIsZero(number)) {
        const int64_t total = int64_t{number->digits} + number->exponent;
        if (total > static_cast<int64_t>(digitCount(length))) return false;
        if (number->exponent == 0) {
            const uint32_t units = (static_cast<uint32_t>(number->digits) + 2) / 3;
            if (units > kMaxUnits) return false;
            for (uint32_t k = 0; k < units; ++k)
                digits |= u128{kUnitNibbles[number->lsu[k] % 1000]} << (12 * k);
        } else {
            // Trailing zeros in the exponent: digit by digit.
            uint8_t bcd[DECNUMDIGITS];
            decNumberGetBCD(number, bcd);
            for (int32_t i = 0; i < number->digits; ++i)
                digits = (digits << 4) | bcd[i];
            digits <<= 4 * number->exponent;
        }
    }
    storeDigits(memory.getCheckedPtr(addr, length), length, digits,
                decNumberIsNegative(number) ? kMinusSign : kPlusSign);
    return true;
}

bool fromInteger(Memory& memory, uint64_t addr, uint32_t length, __int128 value) {
    checkLength(length);
    const u128 magnitude =
        value < 0 ? static_cast<u128>(0) - static_cast<u128>(value) : static_cast<u128>(value);
    bool wide;
    const u128 digits = magnitudeNibbles(magnitude, wide);
    const bool lost =
        storeDigits(memory.getCheckedPtr(addr, length), length, digits, value < 0 ? kMinusSign : kPlusSign);
    return wide || lost;
}

void initContext(decContext* context) {
    decContextDefault(context, DEC_INIT_BASE);
    context->digits = 32;
    context->round = DEC_ROUND_HALF_UP;
    context->traps = 0;
}

void dataException(const char* text, uint64_t instCount) {
    std::cout.flush();
    TavixErrorHandler::getErrorHandler()->assertNow(VM_PACKED_DATA_EXCEPTION, 255, text, instCount);
}

} // namespace tavix::vm::packed
