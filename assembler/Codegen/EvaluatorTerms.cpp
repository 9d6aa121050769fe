/*
 * Turns the text of self-defining terms into 64-bit values without reporting errors. readNumber
 * builds an unsigned magnitude digit by digit and applies the sign last, while characterValue
 * packs character codes as bytes. Neither keeps any state.
 */
#include "assembler/Codegen/EvaluatorTerms.h"

#include <limits>

namespace tavix::assembler::evaluator_terms {

namespace {

int digitValue(char c)
{
    if (c >= '0' && c <= '9') {
        return c - '0';
    }
    if (c >= 'A' && c <= 'F') {
        return c - 'A' + 10;
    }
    if (c >= 'a' && c <= 'f') {
        return c - 'a' + 10;
    }
    return -1;
}

} // namespace

int64_t readNumber(std::string_view text, unsigned base)
{
    size_t pos = 0;
    bool negative = false;
    if (pos < text.size() && (text[pos] == '+' || text[pos] == '-')) {
        negative = text[pos] == '-';
        ++pos;
    }
    // Magnitude up to 2^63, the most negative value's.
    const uint64_t limit = negative ? uint64_t{1} << 63 : static_cast<uint64_t>(std::numeric_limits<int64_t>::max());
    uint64_t magnitude = 0;
    bool saturated = false;
    for (; pos < text.size(); ++pos) {
        const int digit = digitValue(text[pos]);
        if (digit < 0 || static_cast<unsigned>(digit) >= base) {
            break;
        }
        if (saturated) {
            continue;
        }
        // Tests before multiplying, so the magnitude cannot overflow. For 9223372036854775808 in
        // base 10, the magnitude 922337203685477580 meets digit 8, the bound is
        // 922337203685477579, and the result stays at 9223372036854775807.
        if (magnitude > (limit - static_cast<unsigned>(digit)) / base) {
            magnitude = limit;
            saturated = true;
            continue;
        }
        magnitude = magnitude * base + static_cast<unsigned>(digit);
    }
    if (negative) {
        return static_cast<int64_t>(0 - magnitude);
    }
    return static_cast<int64_t>(magnitude);
}

int64_t characterValue(std::string_view text)
{
    uint64_t value = 0;
    for (const char c : text) {
        // The cast keeps codes above 127 from being sign-extended. Codes 1 and 2 give 1 * 256 + 2
        // = 258.
        value = (value << 8) + static_cast<unsigned char>(c);
    }
    return static_cast<int64_t>(value);
}

} // namespace tavix::assembler::evaluator_terms
