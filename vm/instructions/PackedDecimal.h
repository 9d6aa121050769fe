#pragma once
// Packed-decimal operands shared by the decimal instructions: reading an
// operand from storage with its validity, writing one back with the preferred
// signs, and conversion to and from decNumber.
//
// A packed operand of L bytes (1 to 16) holds 2L - 1 digits, most significant
// first, and a sign code in the right half of its last byte. Plus codes: A, C,
// E, F; minus codes: B, D. Results are written with C (plus or zero) or D.
#include <cstdint>

// Room for every result of the 32-digit context, with margin.
#ifndef DECNUMDIGITS
#define DECNUMDIGITS 64
#endif
#include <decContext.h>
#include <decNumber.h>

#include "vm/Memory.h"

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
    bool valid() const { return digitsValid && signValid; }
    bool negative() const { return isMinusSign(sign); }
    // True when every digit nibble is 0.
    bool allZero() const { return (bcd >> 4) == 0; }
};

// Reads the `length` bytes (1 to 16) at `addr`; the whole range is tested
// against storage first (protection message and status 255 when outside).
Operand read(const Memory& memory, uint64_t addr, uint32_t length);

// Writes the 2 * length - 1 `digits` (one per byte, each 0-15, most significant
// first) and the sign nibble `sign` into the `length` bytes at `addr`; the
// range is tested first.
void writeDigits(Memory& memory, uint64_t addr, uint32_t length, const uint8_t* digits, uint8_t sign);

// Value of an operand: an integer (exponent 0), negative for sign B or D,
// positive otherwise. An invalid operand (a digit above 9 or a digit in the
// sign position) is zero; no exception.
void toNumber(const Operand& op, decNumber* number);
// The same value as an integer (31 digits always fit).
__int128 toInteger(const Operand& op);

// Writes the integer `number` into the `length` bytes at `addr`: digits
// right-aligned with leading zeros, sign C for plus or zero, D for minus
// (negative zero included). When it has more than 2 * length - 1 digits (or is
// not a finite integer) nothing is stored and false is returned.
bool fromNumber(Memory& memory, uint64_t addr, uint32_t length, const decNumber* number);

// Writes `value` into the `length` bytes at `addr` with sign C or D. When it
// has more digits than fit, the low-order digits are stored and true is
// returned (overflow).
bool fromInteger(Memory& memory, uint64_t addr, uint32_t length, __int128 value);

// The context of the decimal instructions: base defaults (rounding half-up),
// 32 digits of precision, no traps.
void initContext(decContext* context);

// Ends the run through the error handler with VM_PACKED_DATA_EXCEPTION (3010,
// "DATA EXCEPTION: INVALID PACKED DATA. %s"), `text` and the instruction count.
[[noreturn]] void dataException(const char* text, uint64_t instCount);

} // namespace tavix::vm::packed
