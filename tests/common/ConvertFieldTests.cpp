// convBinary, convHex, convPack and convZoned: tables of hand-computed bytes, capacity limits.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "Bytes.h"
#include "common/CommUtils.h"

using tavix::CommUtils;
using tavix::test::Bytes;
using tavix::test::GuardedArea;
using tavix::test::hex;

namespace {

// Marks a case that wants its full text. It must differ from each length a case means literally;
// the tables also use small negative lengths such as -1, -2 and -3.
constexpr int32_t wholeText = -1000; // the case's length is the text's length

// Other lengths pass through unchanged, negative ones included: "123" with wholeText gives 3, with
// -2 it stays -2.
int32_t lengthOf(const std::string& text, int32_t len)
{
    return len == wholeText ? static_cast<int32_t>(text.size()) : len;
}

// ---- convBinary ----------------------------------------------------------------------

struct BinaryCase {
    const char* name;
    std::string text;
    int32_t len;
    // Zero makes the test pass a null output pointer, which turns the call into a query for the
    // size.
    size_t capacity;
    // The bytes the whole text needs, not the bytes stored, so it can be larger than capacity:
    // sixteen digits with room for one byte still give 2.
    size_t result;
    Bytes area; // the whole output area afterwards (fill EE)
};

class ConvBinary : public ::testing::TestWithParam<BinaryCase> {};

// Groups are taken from the left and the remainder forms a byte of its own value: "0000000110"
// splits into 00000001 and 10, giving 01 02. No bits are carried across from one group to the
// next.
TEST_P(ConvBinary, WritesGroupsOfEightAndTheRemainder)
{
    const BinaryCase& c = GetParam();
    GuardedArea area(c.capacity);
    const size_t result = CommUtils::convBinary(c.text.data(), lengthOf(c.text, c.len),
                                                c.capacity ? area.data() : nullptr, c.capacity);
    EXPECT_EQ(result, c.result);
    EXPECT_EQ(hex(area.contents()), hex(c.area));
    EXPECT_TRUE(area.guardsIntact());
}

// A bad character ends only its own group. "10x10000" gives 10, so 02, and the next group still
// starts at the ninth character. A leading blank leaves its group at 00 but the byte is still
// counted and stored. A length of zero or less needs no bytes and leaves the area alone.
INSTANTIATE_TEST_SUITE_P(Table, ConvBinary, ::testing::Values(
    BinaryCase{"ThreeDigits", "101", wholeText, 4, 1, {0x05, 0xEE, 0xEE, 0xEE}},
    BinaryCase{"EightOnes", "11111111", wholeText, 2, 1, {0xFF, 0xEE}},
    BinaryCase{"NineOnes", "111111111", wholeText, 2, 2, {0xFF, 0x01}},
    BinaryCase{"Empty", "", wholeText, 2, 0, {0xEE, 0xEE}},
    BinaryCase{"OneDigit", "1", wholeText, 1, 1, {0x01}},
    BinaryCase{"HighBit", "10000000", wholeText, 1, 1, {0x80}},
    BinaryCase{"TenDigits", "0000000110", wholeText, 2, 2, {0x01, 0x02}},
    BinaryCase{"SixteenDigits", "1010101001010101", wholeText, 2, 2, {0xAA, 0x55}},
    BinaryCase{"GroupStopsAtBadChar", "10x10000" "1", wholeText, 2, 2, {0x02, 0x01}},
    BinaryCase{"RemainderStopsAtBadChar", "1012", wholeText, 1, 1, {0x05}},
    BinaryCase{"LeadingBlankReadsNothing", " 1", wholeText, 1, 1, {0x00}},
    BinaryCase{"LenShorterThanText", "11111111", 3, 1, 1, {0x07}},
    BinaryCase{"NegativeLen", "101", -3, 1, 0, {0xEE}},
    BinaryCase{"CutToCapacity", "1111111100000001", wholeText, 1, 2, {0xFF}},
    BinaryCase{"CutRemainder", "000000011", wholeText, 1, 2, {0x01}},
    BinaryCase{"SizeQueryOnly", "1111111100000001", wholeText, 0, 2, {}}),
    [](const auto& info) { return std::string(info.param.name); });

// ---- convHex -------------------------------------------------------------------------

struct HexCase {
    const char* name;
    std::string text;
    size_t capacity;
    // Half the digit count, rounded up, whatever the capacity: "ABCDE" gives 3 even with no output
    // area.
    size_t result;
    Bytes area;
};

class ConvHex : public ::testing::TestWithParam<HexCase> {};

// With an odd count the first digit stands alone in the low half of the first byte, so "ABC"
// becomes 0A BC and the later pairs end flush with the text.
TEST_P(ConvHex, WritesPairsHighHalfFirst)
{
    const HexCase& c = GetParam();
    GuardedArea area(c.capacity);
    const size_t result = CommUtils::convHex(c.text.data(), c.text.size(),
                                             c.capacity ? area.data() : nullptr, c.capacity);
    EXPECT_EQ(result, c.result);
    EXPECT_EQ(hex(area.contents()), hex(c.area));
    EXPECT_TRUE(area.guardsIntact());
}

// No character is refused; the sum of high * 16 + low is cut to eight bits. So -47 is stored as
// D1, and 3210 less 12 * 256 is 138, which is 8A. The literal "\xFF" "A" is split because the hex
// escape would otherwise take in the A.
INSTANTIATE_TEST_SUITE_P(Table, ConvHex, ::testing::Values(
    HexCase{"OddThreeDigits", "ABC", 3, 2, {0x0A, 0xBC, 0xEE}},
    HexCase{"EvenTwoDigits", "0F", 2, 1, {0x0F, 0xEE}},
    HexCase{"SingleDigit", "F", 1, 1, {0x0F}},
    HexCase{"SixDigits", "123456", 3, 3, {0x12, 0x34, 0x56}},
    HexCase{"AllLetters", "ABCDEF", 3, 3, {0xAB, 0xCD, 0xEF}},
    HexCase{"OddFiveDigits", "12345", 3, 3, {0x01, 0x23, 0x45}},
    HexCase{"Empty", "", 2, 0, {0xEE, 0xEE}},
    // Lower-case letters are the same digits as upper-case ones.
    HexCase{"LowerCaseAlone", "a", 1, 1, {0x0A}},
    HexCase{"LowerCasePair", "af", 1, 1, {0xAF}},
    HexCase{"MixedCase", "dEaDbEeF", 4, 4, {0xDE, 0xAD, 0xBE, 0xEF}},
    HexCase{"LowerBeyondF", "g0", 1, 1, {0x00}},       // 'g' = 103 - 55 = 48: 48 * 16 = 768
    HexCase{"LetterBeyondF", "G0", 1, 1, {0x00}},      // 'G' = 16: 16 * 16 = 256
    HexCase{"MinusSign", "-1", 1, 1, {0xD1}},          // '-' = 45 - 48 = -3: -48 + 1 = -47
    HexCase{"Blank", " 1", 1, 1, {0x01}},              // ' ' = -16: -256 + 1 = -255
    HexCase{"HighCode", "\xFF" "A", 1, 1, {0x8A}},     // 255 - 55 = 200: 3200 + 10 = 3210
    HexCase{"CutToCapacity", "ABCDEF", 2, 3, {0xAB, 0xCD}},
    HexCase{"CutOddToCapacity", "ABC", 1, 2, {0x0A}},
    HexCase{"SizeQueryOnly", "ABCDE", 0, 3, {}}),
    [](const auto& info) { return std::string(info.param.name); });

// ---- convPack ------------------------------------------------------------------------

struct PackCase {
    const char* name;
    std::string text;
    int32_t len;
    // Only a value below zero gives the sign D; zero and above give C. This differs from
    // convCharToPacked, where zero gives F.
    int32_t sign;
    size_t capacity;
    // Zero reports a bad digit. It cannot be confused with empty text, which still needs one byte
    // for the sign and gives 1.
    size_t result;
    Bytes area; // fill EE
};

class ConvPack : public ::testing::TestWithParam<PackCase> {};

// Digits go in pairs and an odd last one shares its byte with the sign: "123" becomes 12 3C, so
// the size is half the count, rounded down, plus one.
TEST_P(ConvPack, PacksDigitsAndSign)
{
    const PackCase& c = GetParam();
    GuardedArea area(c.capacity);
    const size_t result = CommUtils::convPack(c.text.c_str(), lengthOf(c.text, c.len), c.sign,
                                              c.capacity ? area.data() : nullptr, c.capacity);
    EXPECT_EQ(result, c.result);
    EXPECT_EQ(hex(area.contents()), hex(c.area));
    EXPECT_TRUE(area.guardsIntact());
}

// Pairs before a bad digit stay stored although the result is 0: "12A45" leaves 12. With an even
// count the last byte keeps what its high half held, here E from the fill, so EC; a caller who
// needs a zero there has to set it beforehand. Digits past the capacity are still checked: "123A5"
// with one byte stores 12 and gives 0.
INSTANTIATE_TEST_SUITE_P(Table, ConvPack, ::testing::Values(
    PackCase{"Positive", "123", wholeText, 1, 2, 2, {0x12, 0x3C}},
    PackCase{"Negative", "123", wholeText, -1, 2, 2, {0x12, 0x3D}},
    PackCase{"ZeroSignIsPositive", "00005", wholeText, 0, 3, 3, {0x00, 0x00, 0x5C}},
    PackCase{"VeryNegativeSign", "7", wholeText, -100, 1, 1, {0x7D}},
    PackCase{"OneDigit", "9", wholeText, 1, 2, 1, {0x9C, 0xEE}},
    PackCase{"LongField", "123456789012345", wholeText, 1, 8, 8,
             {0x12, 0x34, 0x56, 0x78, 0x90, 0x12, 0x34, 0x5C}},
    PackCase{"BadDigitMiddle", "1A3", wholeText, 1, 2, 0, {0xEE, 0xEE}},
    PackCase{"BadDigitSecondPair", "12A45", wholeText, 1, 3, 0, {0x12, 0xEE, 0xEE}},
    PackCase{"BadLastDigit", "1234A", wholeText, 1, 3, 0, {0x12, 0x34, 0xEE}},
    PackCase{"DecimalPointIsBad", "1.2", wholeText, 1, 2, 0, {0xEE, 0xEE}},
    // Even digit count: the sign goes into the byte after the last pair, its high half kept.
    PackCase{"EvenCount", "1234", wholeText, 1, 3, 3, {0x12, 0x34, 0xEC}},
    PackCase{"EvenCountNegative", "12", wholeText, -1, 2, 2, {0x12, 0xED}},
    PackCase{"Empty", "", wholeText, 1, 1, 1, {0xEC}},
    PackCase{"NegativeLength", "123", -2, 1, 1, 1, {0xEC}},
    PackCase{"LengthShorterThanText", "12345", 3, 1, 3, 2, {0x12, 0x3C, 0xEE}},
    PackCase{"CutToCapacity", "12345", wholeText, 1, 2, 3, {0x12, 0x34}},
    PackCase{"CutEvenCountSignByte", "1234", wholeText, 1, 2, 3, {0x12, 0x34}},
    PackCase{"CutEmpty", "", wholeText, 1, 0, 1, {}},
    PackCase{"CutStillReportsBadDigit", "123A5", wholeText, 1, 1, 0, {0x12}}),
    [](const auto& info) { return std::string(info.param.name); });

// ---- convZoned -----------------------------------------------------------------------

struct ZonedCase {
    const char* name;
    std::string text;
    int32_t len;
    int32_t sign;
    size_t capacity;
    // The digit count, or 0 for a negative length. A result above capacity tells the caller that
    // the output was cut.
    size_t result;
    Bytes area;
};

class ConvZoned : public ::testing::TestWithParam<ZonedCase> {};

// The sign changes the last digit within the length, not the last of the text: "12345" with length
// 2 and sign -1 gives 31 72.
TEST_P(ConvZoned, OneByteADigit)
{
    const ZonedCase& c = GetParam();
    GuardedArea area(c.capacity);
    const size_t result = CommUtils::convZoned(c.text.c_str(), lengthOf(c.text, c.len), c.sign,
                                               c.capacity ? area.data() : nullptr, c.capacity);
    EXPECT_EQ(result, c.result);
    EXPECT_EQ(hex(area.contents()), hex(c.area));
    EXPECT_TRUE(area.guardsIntact());
}

// When the field is cut, the sign is lost along with the last digit: "12345" with room for three
// gives plain 31 32 33, though the sign is negative. The result of 5 is then the only hint.
INSTANTIATE_TEST_SUITE_P(Table, ConvZoned, ::testing::Values(
    ZonedCase{"Negative", "123", wholeText, -1, 3, 3, {0x31, 0x32, 0x73}},
    ZonedCase{"Positive", "123", wholeText, 1, 3, 3, {0x31, 0x32, 0x33}},
    ZonedCase{"ZeroSign", "907", wholeText, 0, 3, 3, {0x39, 0x30, 0x37}},
    ZonedCase{"OneDigitNegative", "9", wholeText, -1, 2, 1, {0x79, 0xEE}},
    ZonedCase{"Empty", "", wholeText, -1, 1, 0, {0xEE}},
    ZonedCase{"NegativeLength", "12", -1, 1, 1, 0, {0xEE}},
    ZonedCase{"LengthShorterThanText", "12345", 2, -1, 3, 2, {0x31, 0x72, 0xEE}},
    ZonedCase{"CutDropsTheSignByte", "12345", wholeText, -1, 3, 5, {0x31, 0x32, 0x33}},
    ZonedCase{"SizeQueryOnly", "12345", wholeText, -1, 0, 5, {}}),
    [](const auto& info) { return std::string(info.param.name); });

// Unlike convPack, which returns 0 for a bad digit, convZoned ends the process, so callers get no
// chance to handle the error.
TEST(ConvZonedDeath, NonDigitStopsWithInvalidNumber)
{
    // Each EXPECT_EXIT runs its call in a child process, so this array stays unchanged here and
    // can serve all three checks.
    uint8_t out[4] = {};
    EXPECT_EXIT(CommUtils::convZoned("12A", 3, 1, out, sizeof out),
                ::testing::ExitedWithCode(255), "invalid number");
    // A sign character in the text counts as a bad digit too; the sign comes only from its own
    // parameter.
    EXPECT_EXIT(CommUtils::convZoned("+12", 3, 1, out, sizeof out),
                ::testing::ExitedWithCode(255), "invalid number");
    // Checked over the whole text, even beyond the capacity.
    EXPECT_EXIT(CommUtils::convZoned("12 ", 3, 1, out, 1),
                ::testing::ExitedWithCode(255), "invalid number");
}

} // namespace
