#pragma once
// Packed-decimal operands shared by the decimal instructions: reading an
// operand from storage with its validity, writing one back with the preferred
// signs, decimal arithmetic on strings of digit nibbles, and conversion to
// and from binary integers.
//
// A packed operand of L bytes (1 to 16) holds 2L - 1 digits, most significant
// first, and a sign code in the right half of its last byte. Plus codes: A, C,
// E, F; minus codes: B, D. Results are written with C (plus or zero) or D.
#include <cstdint>
#include <string>

#include "vm/Memory.h"

// The functions here are called only inside the library: direct calls, no PLT.
#pragma GCC visibility push(hidden)

namespace tavix::vm::packed {

constexpr uint32_t kMaxLength = 16;                 // bytes
constexpr uint32_t kMaxDigits = 2 * kMaxLength - 1; // 31
constexpr uint8_t kPlusSign = 0xC;
constexpr uint8_t kMinusSign = 0xD;

inline bool isDigit(uint8_t nibble) { return nibble <= 9; }
inline bool isSign(uint8_t nibble) { return nibble >= 0xA && nibble <= 0xF; }
inline bool isMinusSign(uint8_t nibble) { return nibble == 0xB || nibble == 0xD; }
inline bool isPlusSign(uint8_t nibble) { return isSign(nibble) && !isMinusSign(nibble); }
// C, D or F: the sign codes that CP and ZAP accept.
inline bool isAcceptedSign(uint8_t nibble) { return nibble == 0xC || nibble == 0xD || nibble == 0xF; }

// Digits of a length in bytes.
constexpr uint32_t digitCount(uint32_t length) { return 2 * length - 1; }

// A string of decimal digits, one per nibble, the least significant in the
// low nibble (up to 32 digits).
using Digits = unsigned __int128;

// One packed operand as read: its bytes as one right-aligned big-endian
// number (`bcd`: the sign in the low nibble, digit i counted from the left at
// nibble count() - i), the sign nibble and the validity of digits and sign.
struct Operand {
    unsigned __int128 bcd = 0;
    uint32_t length = 0;
    uint8_t sign = kPlusSign;
    bool digitsValid = true;  // every digit nibble 0-9
    bool signValid = true;    // sign nibble A-F

    uint32_t count() const { return digitCount(length); }
    uint8_t digit(uint32_t i) const { return static_cast<uint8_t>((bcd >> (4 * (count() - i))) & 0x0F); }
    // The digit nibbles without the sign.
    Digits digits() const { return bcd >> 4; }
    bool valid() const { return digitsValid && signValid; }
    bool negative() const { return isMinusSign(sign); }
    // True when every digit nibble is 0.
    bool allZero() const { return digits() == 0; }
};

// Reads the `length` bytes (1 to 16) at `addr`; the whole range is tested
// against storage first (protection message and status 255 when outside).
Operand read(const Memory& memory, uint64_t addr, uint32_t length);

// Sum of two valid digit strings of up to 31 digits (the result has up to 32).
inline Digits addDigits(Digits a, Digits b) {
    constexpr Digits kSixes = (Digits{0x0666666666666666ull} << 64) | 0x6666666666666666ull; // digits 0-30
    constexpr Digits kCarryBits = (Digits{0x1111111111111111ull} << 64) | 0x1111111111111110ull;
    // Each digit sum plus 6 carries into the next nibble exactly when the
    // decimal sum does; the 6 is taken back where no carry left the nibble.
    const Digits biased = a + kSixes;
    const Digits sum = biased + b;
    const Digits noCarry = ~(sum ^ biased ^ b) & kCarryBits;
    return sum - ((noCarry >> 2) | (noCarry >> 3));
}

// Difference a - b of two valid digit strings with a >= b.
inline Digits subtractDigits(Digits a, Digits b) {
    constexpr Digits kBorrowBits = (Digits{0x1111111111111111ull} << 64) | 0x1111111111111110ull;
    // A nibble that borrowed holds its digit plus 16; taking 6 more leaves the
    // digit plus 10 without a further borrow.
    const Digits difference = a - b;
    const Digits borrowed = (a ^ b ^ difference) & kBorrowBits;
    return difference - ((borrowed >> 2) | (borrowed >> 3));
}

// The binary value of a valid digit string.
unsigned __int128 binaryOf(Digits digits);

// The low-order 31 digits of `magnitude`; `lost` tells whether nonzero digits
// were left out.
Digits digitsOf(unsigned __int128 magnitude, bool& lost);

// Writes the low-order 2 * length - 1 nibbles of `digits` and the nibble
// `sign` into the `length` bytes at `addr` (the range is tested first).
// Returns true when a nonzero nibble did not fit.
bool writeDigits(Memory& memory, uint64_t addr, uint32_t length, Digits digits, uint8_t sign);

// Value of a valid operand as an integer (31 digits always fit): negative
// for sign B or D, positive otherwise.
__int128 toInteger(const Operand& op);

// Writes `value` into the `length` bytes at `addr` with sign C or D. When it
// has more digits than fit, the low-order digits are stored and true is
// returned (overflow).
bool fromInteger(Memory& memory, uint64_t addr, uint32_t length, __int128 value);

} // namespace tavix::vm::packed

#pragma GCC visibility pop
