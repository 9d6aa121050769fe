/*
 * Reads signed decimal, binary and hexadecimal text into 32-bit values and caps the length of
 * character values. The three readers share skipPrefix, take digits up to the first character that
 * is not one, and return NUMBER_NONE when there was no digit. Each sets value to 0 first. After an
 * overflow the decimal reader leaves 0, while the other two may leave the low 32 bits.
 */
#include "preprocessor/Interpreter/IPExprNumber.h"

#include "preprocessor/AST/ASTError.h"

namespace tavix::preprocessor {

namespace {

bool isBlank(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v'; }

// Skips blanks and a sign; returns the position of the first digit candidate.
size_t skipPrefix(const std::string& text, bool& negative) {
    size_t i = 0;
    while (i < text.size() && isBlank(text[i]))
        ++i;
    negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) {
        negative = text[i] == '-';
        ++i;
    }
    return i;
}

int hexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    return -1;
}

} // namespace

NumberRead readDecimal32(const std::string& text, int32_t& value) {
    value = 0;
    bool negative = false;
    size_t i = skipPrefix(text, negative);
    size_t first = i;
    int64_t magnitude = 0;
    bool overflow = false;
    for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) {
        if (!overflow) {
            magnitude = magnitude * 10 + (text[i] - '0');
            // The bound is the magnitude of INT32_MIN, so -2147483648 is accepted; the test after
            // the loop rejects the same magnitude without a minus. Once overflow is set, magnitude
            // stops growing and cannot overflow itself.
            if (magnitude > 2147483648LL)
                overflow = true;
        }
    }
    if (i == first)
        return NUMBER_NONE;
    if (overflow || (!negative && magnitude > 2147483647LL))
        return NUMBER_OVERFLOW;
    value = static_cast<int32_t>(negative ? -magnitude : magnitude);
    return NUMBER_OK;
}

NumberRead readBinary32(const std::string& text, int32_t& value) {
    value = 0;
    bool negative = false;
    size_t i = skipPrefix(text, negative);
    size_t first = i;
    while (i < text.size() && text[i] >= '0' && text[i] <= '9')
        ++i;
    if (i == first)
        return NUMBER_NONE;
    bool nonZero = false;
    for (size_t k = first; k < i; ++k)
        nonZero = nonZero || text[k] != '0';
    if (negative && nonZero)
        return NUMBER_OK; // a negative number gives 0
    // Digits from the right, weights 1, 2, 4, ...; the value keeps its low 32
    // bits, and like a hexadecimal term it does not fit above 0x7FFFFFFF.
    uint64_t result = 0;
    bool overflow = false;
    // Any decimal digit is weighted, so 101 gives 5 and 12 gives 2 + 2 = 4. Zeros are skipped
    // before the shift test, so leading zeros never overflow, and no shift reaches the 64-bit
    // width.
    for (size_t k = i, shift = 0; k > first; --k, ++shift) {
        uint64_t digit = static_cast<uint64_t>(text[k - 1] - '0');
        if (digit == 0)
            continue;
        if (shift >= 32) {
            overflow = true;
            continue;
        }
        result += digit << shift;
    }
    // Stored before the range test, so 32 ones give -1 together with NUMBER_OVERFLOW.
    value = static_cast<int32_t>(static_cast<uint32_t>(result));
    if (overflow || result > 0x7FFFFFFFULL)
        return NUMBER_OVERFLOW;
    return NUMBER_OK;
}

NumberRead readHex32(const std::string& text, int32_t& value) {
    value = 0;
    bool negative = false;
    size_t i = skipPrefix(text, negative);
    size_t first = i;
    uint64_t magnitude = 0;
    bool overflow = false;
    for (; i < text.size() && hexDigit(text[i]) >= 0; ++i) {
        if (!overflow) {
            magnitude = magnitude * 16 + static_cast<uint64_t>(hexDigit(text[i]));
            if (magnitude > 0xFFFFFFFFULL)
                overflow = true;
        }
    }
    if (i == first)
        return NUMBER_NONE;
    if (overflow)
        return NUMBER_OVERFLOW;
    uint32_t bits = static_cast<uint32_t>(magnitude);
    // Negating in unsigned arithmetic wraps without undefined behavior, even for 80000000.
    // FFFFFFFF without a sign stores -1 but still returns NUMBER_OVERFLOW.
    value = static_cast<int32_t>(negative ? 0U - bits : bits);
    if (magnitude > (negative ? 0x80000000ULL : 0x7FFFFFFFULL))
        return NUMBER_OVERFLOW;
    return NUMBER_OK;
}

std::string limitCharValue(std::string value) {
    // A value of exactly MAX_CHAR_VALUE characters passes unchanged; a longer one loses its tail.
    if (value.size() > MAX_CHAR_VALUE) {
        reportASTError("Character string exceeds maximum length; truncated to maximum");
        value.resize(MAX_CHAR_VALUE);
    }
    return value;
}

} // namespace tavix::preprocessor
