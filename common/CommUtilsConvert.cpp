// Conversion of data-constant nominal values to their stored big-endian bytes.
#include "common/CommUtils.h"

#include <algorithm>
#include <limits>

#include "common/CommFatal.h"

namespace tavix {

namespace {

// Writes `value` at output[index] when the index lies inside the capacity.
inline void put(uint8_t* output, size_t outputSize, size_t index, uint8_t value)
{
    if (index < outputSize) {
        output[index] = value;
    }
}

inline size_t countOf(int32_t len)
{
    return len > 0 ? static_cast<size_t>(len) : 0;
}

inline bool isDigit(char c)
{
    return c >= '0' && c <= '9';
}

// Value of a hexadecimal digit: a to f are worth 10 to 15 like A to F; of any other
// character a code above 64 is worth code - 55, any other code - 48. Codes are taken as
// unsigned bytes.
inline int hexValue(char c)
{
    if (c >= 'a' && c <= 'f') {
        return c - 'a' + 10;
    }
    const int code = static_cast<unsigned char>(c);
    return code > 64 ? code - 55 : code - 48;
}

// high * 16 + low, kept modulo 256 (well defined for any digit values).
inline uint8_t hexByte(int high, int low)
{
    return static_cast<uint8_t>(static_cast<unsigned>(high) * 16u + static_cast<unsigned>(low));
}

// Reads data[0, count) as an unsigned binary number up to the first character that is not
// 0 or 1; only the low 8 bits survive (count is at most 8).
uint8_t binaryGroup(const char* data, size_t count)
{
    unsigned value = 0;
    for (size_t i = 0; i < count; ++i) {
        if (data[i] != '0' && data[i] != '1') {
            break;
        }
        value = value * 2u + static_cast<unsigned>(data[i] - '0');
    }
    return static_cast<uint8_t>(value);
}

inline bool isBlank(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

// The decimal text read as an optional sign and digits after leading white space.
struct DecimalText {
    bool negative = false;
    bool overflow = false; // magnitude above 2^64 - 1
    uint64_t magnitude = 0;
};

DecimalText scanDecimal(const char* data)
{
    DecimalText result;
    if (data == nullptr) {
        return result;
    }
    const char* p = data;
    while (isBlank(*p)) {
        ++p;
    }
    if (*p == '+' || *p == '-') {
        result.negative = (*p == '-');
        ++p;
    }
    constexpr uint64_t max = std::numeric_limits<uint64_t>::max();
    for (; isDigit(*p); ++p) {
        const uint64_t digit = static_cast<uint64_t>(*p - '0');
        if (result.overflow || result.magnitude > (max - digit) / 10u) {
            result.overflow = true;
            continue;
        }
        result.magnitude = result.magnitude * 10u + digit;
    }
    return result;
}

// Signed 64-bit read, clamped to the nearest limit; returned as its two's complement bits.
uint64_t readSigned(const char* data)
{
    const DecimalText text = scanDecimal(data);
    constexpr uint64_t maxPositive = static_cast<uint64_t>(std::numeric_limits<int64_t>::max());
    if (!text.negative) {
        return (text.overflow || text.magnitude > maxPositive) ? maxPositive : text.magnitude;
    }
    if (text.overflow || text.magnitude > maxPositive + 1u) {
        return maxPositive + 1u; // the bits of INT64_MIN
    }
    return 0u - text.magnitude; // two's complement negation, modulo 2^64
}

// Unsigned 64-bit read: out of range gives all one bits, a minus sign negates modulo 2^64.
uint64_t readUnsigned(const char* data)
{
    const DecimalText text = scanDecimal(data);
    if (text.overflow) {
        return std::numeric_limits<uint64_t>::max();
    }
    return text.negative ? 0u - text.magnitude : text.magnitude;
}

// Stores the low-order min(len, width) bytes of value big-endian at the end of the field.
void storeRight(uint64_t value, size_t width, size_t len, uint8_t* output)
{
    const size_t n = std::min(len, width);
    for (size_t i = 0; i < n; ++i) {
        output[len - 1 - i] = static_cast<uint8_t>(value >> (8 * i));
    }
}

} // namespace

size_t CommUtils::convBinary(const char* data, int32_t len, uint8_t* output, size_t outputSize)
{
    const size_t count = countOf(len);
    const size_t full = count / 8;
    const size_t rest = count % 8;
    size_t k = 0;
    for (; k < full; ++k) {
        put(output, outputSize, k, binaryGroup(data + 8 * k, 8));
    }
    if (rest != 0) {
        put(output, outputSize, k, binaryGroup(data + 8 * full, rest));
        ++k;
    }
    return k;
}

size_t CommUtils::convHex(const char* data, size_t len, uint8_t* output, size_t outputSize)
{
    size_t pos = 0;
    size_t k = 0;
    if (len % 2 != 0) {
        put(output, outputSize, k++, hexByte(0, hexValue(data[0])));
        pos = 1;
    }
    for (; pos < len; pos += 2) {
        put(output, outputSize, k++, hexByte(hexValue(data[pos]), hexValue(data[pos + 1])));
    }
    return k;
}

size_t CommUtils::convPack(const char* buffer, int32_t length, int32_t sign, uint8_t* packed,
                           size_t outputSize)
{
    const size_t count = countOf(length);
    const unsigned signHalf = sign >= 0 ? 0xCu : 0xDu;
    size_t i = 0;
    // Whole pairs of digits.
    for (; i + 1 < count; i += 2) {
        if (!isDigit(buffer[i]) || !isDigit(buffer[i + 1])) {
            return 0; // the byte of the bad digit is not touched
        }
        put(packed, outputSize, i / 2, hexByte(buffer[i] - '0', buffer[i + 1] - '0'));
    }
    const size_t last = count / 2; // the byte that receives the sign
    if (i < count) {
        // Odd count: the last digit shares its byte with the sign.
        if (!isDigit(buffer[i])) {
            return 0;
        }
        put(packed, outputSize, last, hexByte(buffer[i] - '0', static_cast<int>(signHalf)));
    } else if (last < outputSize) {
        // Even count: the byte after the last pair keeps its high half.
        packed[last] = static_cast<uint8_t>((packed[last] & 0xF0u) | signHalf);
    }
    return last + 1;
}

size_t CommUtils::convZoned(const char* buffer, int32_t length, int32_t sign, uint8_t* zoned,
                            size_t outputSize)
{
    const size_t count = countOf(length);
    for (size_t i = 0; i < count; ++i) {
        if (!isDigit(buffer[i])) {
            detail::commFatal("invalid number");
        }
    }
    for (size_t i = 0; i < count; ++i) {
        const unsigned zone = (i + 1 == count && sign < 0) ? 0x70u : 0x30u;
        put(zoned, outputSize, i, static_cast<uint8_t>(zone + static_cast<unsigned>(buffer[i] - '0')));
    }
    return count;
}

void CommUtils::convHalf(const char* data, size_t len, uint8_t* output)
{
    storeRight(readSigned(data), 2, len, output);
}

void CommUtils::convFull(const char* data, size_t len, uint8_t* output)
{
    storeRight(readSigned(data), 4, len, output);
}

void CommUtils::convAddr(const char* data, size_t len, uint8_t* output)
{
    storeRight(readUnsigned(data), 4, len, output);
}

void CommUtils::convDouble(const char* data, size_t len, uint8_t* output)
{
    storeRight(readSigned(data), 8, len, output);
}

uint8_t* CommUtils::convCharToBinary(const char* data, size_t len)
{
    const size_t bytes = (len + 7) / 8;
    uint8_t* result = new uint8_t[bytes]();
    const size_t pad = bytes * 8 - len; // "0" digits on the left
    for (size_t i = 0; i < len; ++i) {
        if (data[i] == '1') {
            const size_t bit = pad + i; // bit 0 is the highest bit of byte 0
            result[bit / 8] = static_cast<uint8_t>(result[bit / 8] | (0x80u >> (bit % 8)));
        }
    }
    return result;
}

uint8_t* CommUtils::convCharToHex(const char* data, size_t len)
{
    if (len % 2 != 0) {
        detail::commFatal("CommUtils::convCharToHex: assertion failed: (len % 2) == 0");
    }
    uint8_t* result = new uint8_t[len / 2];
    for (size_t k = 0; k < len / 2; ++k) {
        result[k] = hexByte(hexValue(data[2 * k]), hexValue(data[2 * k + 1]));
    }
    return result;
}

bool CommUtils::convCharToPacked(const char* buffer, int32_t sign, uint8_t* packed, size_t bytes)
{
    const unsigned signHalf = sign > 0 ? 0xCu : (sign < 0 ? 0xDu : 0xFu);
    for (size_t i = 0; i < bytes; ++i) {
        const char high = buffer[2 * i];
        if (!isDigit(high)) {
            return false;
        }
        if (i + 1 == bytes) {
            packed[i] = hexByte(high - '0', static_cast<int>(signHalf));
        } else {
            const char low = buffer[2 * i + 1];
            if (!isDigit(low)) {
                return false;
            }
            packed[i] = hexByte(high - '0', low - '0');
        }
    }
    return true;
}

bool CommUtils::convCharToZoned(const char* buffer, int32_t sign, uint8_t* zoned, size_t bytes)
{
    for (size_t i = 0; i < bytes; ++i) {
        if (!isDigit(buffer[i])) {
            return false;
        }
        const unsigned zone = (i + 1 == bytes && sign < 0) ? 0x70u : 0x30u;
        zoned[i] = static_cast<uint8_t>(zone + static_cast<unsigned>(buffer[i] - '0'));
    }
    return true;
}

} // namespace tavix
