// convHalf, convFull, convAddr and convDouble: decimal text into right-aligned fields.
#include <gtest/gtest.h>

#include <string>

#include "Bytes.h"
#include "common/CommUtils.h"

using tavix::CommUtils;
using tavix::test::Bytes;
using tavix::test::GuardedArea;
using tavix::test::hex;

namespace {

// Lets one fixture and one test body serve the four tables below; each value selects the function
// to call.
enum class Conv { Half, Full, Addr, Double };

struct DecimalCase {
    const char* name;
    // Must match the table the case stands in by hand; nothing ties the suite's prefix to the
    // function that is called.
    Conv conv;
    std::string text;
    // Passed to the call as the field length and also used as the size of the guarded area, so
    // area must hold exactly this many bytes.
    size_t field;
    Bytes area; // the whole field afterwards; it is filled with AA before the call
};

class ConvDecimal : public ::testing::TestWithParam<DecimalCase> {};

// A narrow field loses the high bytes and a wide one keeps its left bytes as they were. 305419896
// is 12345678 in hex: two bytes get 56 78, six bytes get AA AA 12 34 56 78.
TEST_P(ConvDecimal, StoresLowOrderBytesRightAligned)
{
    const DecimalCase& c = GetParam();
    // AA differs from both 00 and FF, so zero filling or sign extension into the left part of a
    // wide field would show up.
    GuardedArea area(c.field, 0xAA);
    // There is no default, so a compiler that warns about unhandled enumerators points here when
    // Conv gets a new value.
    switch (c.conv) {
    case Conv::Half: CommUtils::convHalf(c.text.c_str(), c.field, area.data()); break;
    case Conv::Full: CommUtils::convFull(c.text.c_str(), c.field, area.data()); break;
    case Conv::Addr: CommUtils::convAddr(c.text.c_str(), c.field, area.data()); break;
    case Conv::Double: CommUtils::convDouble(c.text.c_str(), c.field, area.data()); break;
    }
    EXPECT_EQ(hex(area.contents()), hex(c.area));
    EXPECT_TRUE(area.guardsIntact());
}

// Text without a number after the optional blanks and sign gives zero, and reading ends at the
// first character that is no digit. 65537 is 10001 in hex, so two bytes keep 00 01. The upper
// 64-bit limit ends in FF FF and the lower one in 00 00, which is why the clamped cases look like
// -1 and 0.
INSTANTIATE_TEST_SUITE_P(Half, ConvDecimal, ::testing::Values(
    DecimalCase{"MinusTwo", Conv::Half, "-2", 2, {0xFF, 0xFE}},
    DecimalCase{"MinusTwoOneByte", Conv::Half, "-2", 1, {0xFE}},
    DecimalCase{"MinusTwoWideField", Conv::Half, "-2", 4, {0xAA, 0xAA, 0xFF, 0xFE}},
    DecimalCase{"ZeroField", Conv::Half, "-2", 0, {}},
    DecimalCase{"Empty", Conv::Half, "", 2, {0x00, 0x00}},
    DecimalCase{"Letters", Conv::Half, "abc", 2, {0x00, 0x00}},
    DecimalCase{"SignOnly", Conv::Half, "-", 2, {0x00, 0x00}},
    DecimalCase{"BlankAfterSign", Conv::Half, "- 5", 2, {0x00, 0x00}},
    DecimalCase{"LeadingBlanksPlusAndTrailer", Conv::Half, "  +300xyz", 2, {0x01, 0x2C}},
    DecimalCase{"TabsAndNewLines", Conv::Half, " \t\n7", 2, {0x00, 0x07}},
    DecimalCase{"CutTo16Bits", Conv::Half, "65537", 2, {0x00, 0x01}},
    DecimalCase{"Largest", Conv::Half, "32767", 2, {0x7F, 0xFF}},
    DecimalCase{"Smallest", Conv::Half, "-32768", 2, {0x80, 0x00}},
    DecimalCase{"OneByteLow8Bits", Conv::Half, "300", 1, {0x2C}},
    // Beyond the 64-bit range the value is the nearest limit before it is cut.
    DecimalCase{"ClampHigh", Conv::Half, "99999999999999999999", 2, {0xFF, 0xFF}},
    DecimalCase{"ClampLow", Conv::Half, "-99999999999999999999", 2, {0x00, 0x00}}),
    [](const auto& info) { return std::string(info.param.name); });

// The value is not clamped to 32 bits, only cut: 4294967296 leaves four zero bytes, and
// -2147483649 ends in 7F FF FF FF. Clamping happens only at the 64-bit limits, whose low four
// bytes are all FF or all 00.
INSTANTIATE_TEST_SUITE_P(Full, ConvDecimal, ::testing::Values(
    DecimalCase{"MinusOneThreeBytes", Conv::Full, "-1", 3, {0xFF, 0xFF, 0xFF}},
    DecimalCase{"MinusOne", Conv::Full, "-1", 4, {0xFF, 0xFF, 0xFF, 0xFF}},
    DecimalCase{"Value", Conv::Full, "305419896", 4, {0x12, 0x34, 0x56, 0x78}},
    DecimalCase{"ValueTwoBytes", Conv::Full, "305419896", 2, {0x56, 0x78}},
    DecimalCase{"ValueOneByte", Conv::Full, "305419896", 1, {0x78}},
    DecimalCase{"ValueWideField", Conv::Full, "305419896", 6,
                {0xAA, 0xAA, 0x12, 0x34, 0x56, 0x78}},
    DecimalCase{"ZeroField", Conv::Full, "1", 0, {}},
    DecimalCase{"TwoToThe32", Conv::Full, "4294967296", 4, {0x00, 0x00, 0x00, 0x00}},
    DecimalCase{"TwoToThe31", Conv::Full, "2147483648", 4, {0x80, 0x00, 0x00, 0x00}},
    DecimalCase{"BelowInt32", Conv::Full, "-2147483649", 4, {0x7F, 0xFF, 0xFF, 0xFF}},
    DecimalCase{"ClampHigh", Conv::Full, "9223372036854775808", 4, {0xFF, 0xFF, 0xFF, 0xFF}},
    DecimalCase{"ClampLow", Conv::Full, "-9223372036854775809", 4, {0x00, 0x00, 0x00, 0x00}}),
    [](const auto& info) { return std::string(info.param.name); });

// A minus sign negates modulo 2^64: -4294967296 becomes FFFFFFFF00000000, whose low four bytes are
// zero. When the digits themselves exceed the range, the result is all ones with or without the
// minus sign.
INSTANTIATE_TEST_SUITE_P(Addr, ConvDecimal, ::testing::Values(
    DecimalCase{"MinusOne", Conv::Addr, "-1", 4, {0xFF, 0xFF, 0xFF, 0xFF}},
    DecimalCase{"Sixteen", Conv::Addr, "16", 4, {0x00, 0x00, 0x00, 0x10}},
    DecimalCase{"SixteenTwoBytes", Conv::Addr, "16", 2, {0x00, 0x10}},
    DecimalCase{"SixteenWideField", Conv::Addr, "16", 5, {0xAA, 0x00, 0x00, 0x00, 0x10}},
    // Unsigned reading: 2^63 is in range (a signed read would clamp it to all ones).
    DecimalCase{"TwoToThe63", Conv::Addr, "9223372036854775808", 4, {0x00, 0x00, 0x00, 0x00}},
    DecimalCase{"Largest", Conv::Addr, "18446744073709551615", 4, {0xFF, 0xFF, 0xFF, 0xFF}},
    DecimalCase{"BeyondRange", Conv::Addr, "18446744073709551616", 4,
                {0xFF, 0xFF, 0xFF, 0xFF}},
    DecimalCase{"NegatedModulo", Conv::Addr, "-4294967296", 4, {0x00, 0x00, 0x00, 0x00}},
    DecimalCase{"NegativeBeyondRange", Conv::Addr, "-18446744073709551616", 4,
                {0xFF, 0xFF, 0xFF, 0xFF}},
    DecimalCase{"Empty", Conv::Addr, "", 4, {0x00, 0x00, 0x00, 0x00}}),
    [](const auto& info) { return std::string(info.param.name); });

// The result is an eight-byte integer, not a floating-point number: "1" ends in 01. All 64 bits
// fit here, so the limits used for clamping are visible in full. 72623859790382856 is
// 0102030405060708 in hex, so each byte shows its own position.
INSTANTIATE_TEST_SUITE_P(Double, ConvDecimal, ::testing::Values(
    DecimalCase{"One", Conv::Double, "1", 8, {0, 0, 0, 0, 0, 0, 0, 0x01}},
    DecimalCase{"OneThreeBytes", Conv::Double, "1", 3, {0x00, 0x00, 0x01}},
    DecimalCase{"ZeroField", Conv::Double, "1", 0, {}},
    DecimalCase{"MinusOne", Conv::Double, "-1", 8,
                {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF}},
    DecimalCase{"MinusOneWideField", Conv::Double, "-1", 10,
                {0xAA, 0xAA, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF}},
    DecimalCase{"Pattern", Conv::Double, "72623859790382856", 8,
                {0x01, 0x02, 0x03, 0x04, 0x05, 0x06, 0x07, 0x08}},
    DecimalCase{"PatternThreeBytes", Conv::Double, "72623859790382856", 3, {0x06, 0x07, 0x08}},
    DecimalCase{"Largest", Conv::Double, "9223372036854775807", 8,
                {0x7F, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF}},
    DecimalCase{"ClampHigh", Conv::Double, "9223372036854775808", 8,
                {0x7F, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF}},
    DecimalCase{"Smallest", Conv::Double, "-9223372036854775808", 8,
                {0x80, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00}},
    DecimalCase{"ClampLow", Conv::Double, "-9223372036854775809", 8,
                {0x80, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00}},
    DecimalCase{"ManyDigitsClamp", Conv::Double, "123456789012345678901234567890", 8,
                {0x7F, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF}}),
    [](const auto& info) { return std::string(info.param.name); });

// Stands apart from the tables because DecimalCase keeps its text in a std::string, which cannot
// represent a null pointer.
TEST(ConvDecimalNull, NullTextReadsAsZero)
{
    // Filled with a value other than zero, so the expected zeros can only come from the call.
    uint8_t out[4] = {0xAA, 0xAA, 0xAA, 0xAA};
    CommUtils::convFull(nullptr, sizeof out, out);
    EXPECT_EQ(hex(Bytes(out, out + 4)), "00 00 00 00");
}

} // namespace
