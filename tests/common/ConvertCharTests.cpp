// convCharToBinary, convCharToHex, convCharToPacked and convCharToZoned.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "Bytes.h"
#include "common/CommUtils.h"

using tavix::CommUtils;
using tavix::test::Bytes;
using tavix::test::GuardedArea;
using tavix::test::hex;

namespace {

// Shared by the CharToBinary and CharToHex tables. The length passed to the call is the size of
// text, so these cases reach no terminator handling.
struct ArrayCase {
    // Becomes the last part of the test's name, so it must be unique within its table and hold
    // only letters, digits or underscores.
    const char* name;
    std::string text;
    Bytes bytes; // the whole new array
};

class CharToBinary : public ::testing::TestWithParam<ArrayCase> {};

TEST_P(CharToBinary, PadsOnTheLeftToWholeBytes)
{
    const ArrayCase& c = GetParam();
    // The caller owns the returned array; the array form of unique_ptr releases it with delete[],
    // also when the ASSERT below returns early.
    std::unique_ptr<uint8_t[]> array(CommUtils::convCharToBinary(c.text.data(), c.text.size()));
    ASSERT_NE(array, nullptr);
    // The call reports no length, so the expected byte count decides how much is read. It must not
    // be larger than the array the call makes.
    EXPECT_EQ(hex(Bytes(array.get(), array.get() + c.bytes.size())), hex(c.bytes));
}

// Nine ones get seven zero bits in front: 00000001 11111111, so 01 FF. "1x1" reads as 101, which
// is 05.
INSTANTIATE_TEST_SUITE_P(Table, CharToBinary, ::testing::Values(
    ArrayCase{"ThreeDigits", "101", {0x05}},
    ArrayCase{"EightOnes", "11111111", {0xFF}},
    ArrayCase{"NineOnes", "111111111", {0x01, 0xFF}}, // unlike convBinary: padded on the left
    ArrayCase{"TenDigits", "1000000000", {0x02, 0x00}},
    ArrayCase{"HighBit", "10000000", {0x80}},
    ArrayCase{"OtherCharsAreZero", "1x1", {0x05}},
    ArrayCase{"Empty", "", {}}),
    [](const auto& info) { return std::string(info.param.name); });

class CharToHex : public ::testing::TestWithParam<ArrayCase> {};

TEST_P(CharToHex, PairsOfDigits)
{
    const ArrayCase& c = GetParam();
    std::unique_ptr<uint8_t[]> array(CommUtils::convCharToHex(c.text.data(), c.text.size()));
    ASSERT_NE(array, nullptr);
    EXPECT_EQ(hex(Bytes(array.get(), array.get() + c.bytes.size())), hex(c.bytes));
}

INSTANTIATE_TEST_SUITE_P(Table, CharToHex, ::testing::Values(
    ArrayCase{"FourDigits", "ABCD", {0xAB, 0xCD}},
    ArrayCase{"Digits", "0123456789", {0x01, 0x23, 0x45, 0x67, 0x89}},
    ArrayCase{"LowerCase", "0fab", {0x0F, 0xAB}},
    ArrayCase{"Empty", "", {}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(CharToHexDeath, OddLengthStops)
{
    // The call runs in a child process, which must end with code 255 and print the failed check.
    // The pattern is a regular expression, hence the escaped parentheses.
    EXPECT_EXIT(CommUtils::convCharToHex("ABC", 3), ::testing::ExitedWithCode(255),
                "\\(len % 2\\) == 0");
}

struct FieldCase {
    const char* name;
    std::string text;
    int32_t sign;
    // Decides both the field size and how many digits are read: 2 * bytes - 1 for packed, bytes
    // for zoned.
    size_t bytes;
    bool ok;
    // Compared in full even when ok is false, so a failing case also fixes which bytes were stored
    // before the stop.
    Bytes area; // fill EE
};

class CharToPacked : public ::testing::TestWithParam<FieldCase> {};

TEST_P(CharToPacked, WritesExactlyTheFieldFromTwiceLessOneDigits)
{
    const FieldCase& c = GetParam();
    GuardedArea area(c.bytes);
    EXPECT_EQ(CommUtils::convCharToPacked(c.text.c_str(), c.sign, area.data(), c.bytes), c.ok);
    EXPECT_EQ(hex(area.contents()), hex(c.area));
    EXPECT_TRUE(area.guardsIntact());
}

// Sign 1 gives a low half of C, -1 gives D and 0 gives F. Bytes are stored pair by pair: "12A45"
// leaves 12 and fails at A, and "123" for three bytes fails when the terminator turns up after the
// 3.
INSTANTIATE_TEST_SUITE_P(Table, CharToPacked, ::testing::Values(
    FieldCase{"Positive", "12345", 1, 3, true, {0x12, 0x34, 0x5C}},
    FieldCase{"Negative", "12345", -1, 3, true, {0x12, 0x34, 0x5D}},
    FieldCase{"Unsigned", "12345", 0, 3, true, {0x12, 0x34, 0x5F}},
    FieldCase{"OneByte", "7", 0, 1, true, {0x7F}},
    FieldCase{"LongerTextUsesItsStart", "1234567", 1, 2, true, {0x12, 0x3C}},
    FieldCase{"ZeroBytes", "", 1, 0, true, {}},
    FieldCase{"BadDigit", "12A45", 1, 3, false, {0x12, 0xEE, 0xEE}},
    FieldCase{"BadFirst", "x", 1, 1, false, {0xEE}},
    FieldCase{"TooFewDigitsStopsAtEnd", "123", 1, 3, false, {0x12, 0xEE, 0xEE}}),
    [](const auto& info) { return std::string(info.param.name); });

class CharToZoned : public ::testing::TestWithParam<FieldCase> {};

TEST_P(CharToZoned, OneByteADigit)
{
    const FieldCase& c = GetParam();
    GuardedArea area(c.bytes);
    EXPECT_EQ(CommUtils::convCharToZoned(c.text.c_str(), c.sign, area.data(), c.bytes), c.ok);
    EXPECT_EQ(hex(area.contents()), hex(c.area));
    EXPECT_TRUE(area.guardsIntact());
}

// A negative sign changes the high half of the last digit from 3 to 7: "98765" in two bytes is 39
// and then 38 turned into 78. Sign 0 gives the same bytes as 1, unlike in the packed table.
INSTANTIATE_TEST_SUITE_P(Table, CharToZoned, ::testing::Values(
    FieldCase{"Negative", "123", -1, 3, true, {0x31, 0x32, 0x73}},
    FieldCase{"Positive", "123", 1, 3, true, {0x31, 0x32, 0x33}},
    FieldCase{"Unsigned", "123", 0, 3, true, {0x31, 0x32, 0x33}},
    FieldCase{"LongerTextUsesItsStart", "98765", -1, 2, true, {0x39, 0x78}},
    FieldCase{"ZeroBytes", "", -1, 0, true, {}},
    FieldCase{"BadDigit", "12A", 1, 3, false, {0x31, 0x32, 0xEE}},
    FieldCase{"TooFewDigitsStopsAtEnd", "12", 1, 3, false, {0x31, 0x32, 0xEE}}),
    [](const auto& info) { return std::string(info.param.name); });

} // namespace
