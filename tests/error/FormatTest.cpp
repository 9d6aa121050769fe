// The typed formatter of the coded messages (change 2: safe placeholders).
#include <gtest/gtest.h>

#include <climits>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "error/TavixFormatArg.h"

using namespace tavix;

namespace {

// Wraps each argument in order; the vector needs to live only until the call returns. Taking the
// arguments by const reference keeps a char array's size in its type, which a decayed pointer
// would lose.
template <typename... Args>
std::string fmt(const char* format, const Args&... args) {
    const std::vector<TavixFormatArg> values{makeFormatArg(args)...};
    return tavixFormatMessage(format, values.data(), values.size());
}

// Chosen over the template when only a format is given, so a null value list with count 0 is
// covered as well.
std::string fmt(const char* format) { return tavixFormatMessage(format, nullptr, 0); }

enum class Color : short { Red = 3 };
enum Plain { PlainSeven = 7 };

} // namespace

TEST(Format, PlainTextAndPercent) {
    EXPECT_EQ(fmt("NO PLACEHOLDER"), "NO PLACEHOLDER");
    EXPECT_EQ(fmt("100%% DONE"), "100% DONE");
    EXPECT_EQ(fmt(""), "");
    EXPECT_EQ(tavixFormatMessage(nullptr, nullptr, 0), "");
}

TEST(Format, ArgumentTypes) {
    const std::string s = "str";
    const std::string_view sv = "view";
    const char* cs = "cstr";
    char buf[8] = {'a', 'b', 'c', '\0', 'x', 'x', 'x', 'x'};
    // This array has no terminator, so its size must bound the read, whereas buf stops at its NUL
    // after "abc".
    char unterminated[3] = {'u', 'v', 'w'};
    EXPECT_EQ(fmt("%s|%s|%s|%s|%s|%s", s, sv, cs, "lit", buf, unterminated), "str|view|cstr|lit|abc|uvw");
    EXPECT_EQ(fmt("%d %d %d %u %u", -5, INT64_MIN, short{-2}, 7u, UINT64_MAX),
              "-5 -9223372036854775808 -2 7 18446744073709551615");
    EXPECT_EQ(fmt("%d %d %d", Color::Red, PlainSeven, uint8_t{200}), "3 7 200");
    EXPECT_EQ(fmt("%c%c%c", 'x', 65, 'y'), "xAy");
}

TEST(Format, LengthModifiersKeepTheFullValue) {
    // Length modifiers are accepted but never narrow the value: %hhd prints 300, where printf
    // would give 44.
    EXPECT_EQ(fmt("%ld %lld %llu %hhd %zu", -1L, 5000000000LL, 6000000000ULL, 300, std::size_t{9}),
              "-1 5000000000 6000000000 300 9");
}

TEST(Format, HexAndOctal) {
    EXPECT_EQ(fmt("%x %X %#x %o %#o", 255, 255, 255, 8, 8), "ff FF 0xff 10 010");
    // Negative values are widened to 64 bits before hex conversion, hence sixteen digits.
    EXPECT_EQ(fmt("%x", -1), "ffffffffffffffff");
    EXPECT_EQ(fmt("%#x", 0), "0");
}

TEST(Format, FlagsWidthPrecision) {
    EXPECT_EQ(fmt("[%5d]", 42), "[   42]");
    EXPECT_EQ(fmt("[%-5d]", 42), "[42   ]");
    // Zeros go between sign and digits, and the sign counts toward the width of 5.
    EXPECT_EQ(fmt("[%05d]", -42), "[-0042]");
    EXPECT_EQ(fmt("[%+d]", 42), "[+42]");
    EXPECT_EQ(fmt("[% d]", 42), "[ 42]");
    EXPECT_EQ(fmt("[%.3d]", 7), "[007]");
    EXPECT_EQ(fmt("[%08X]", 0xABCu), "[00000ABC]");
    EXPECT_EQ(fmt("[%.0d]", 0), "[]");
    EXPECT_EQ(fmt("[%8s]", "ab"), "[      ab]");
    EXPECT_EQ(fmt("[%-8s]", "ab"), "[ab      ]");
    EXPECT_EQ(fmt("[%.2s]", "abcdef"), "[ab]");
    EXPECT_EQ(fmt("[%3c]", 'z'), "[  z]");
}

TEST(Format, MissingValues) {
    EXPECT_EQ(fmt("A%sB"), "AB");
    EXPECT_EQ(fmt("%d|%u|%x|%c|%s"), "0|0|0||");
    EXPECT_EQ(fmt("%s and %s", "one"), "one and ");
    // Width still applies to a missing value: five blanks for the text, a padded 0 for the number.
    EXPECT_EQ(fmt("[%5s][%3d]"), "[     ][  0]");
}

TEST(Format, ExtraValuesIgnored) {
    EXPECT_EQ(fmt("%s", "a", "b", 1, 2), "a");
    EXPECT_EQ(fmt("none", "a", 1), "none");
}

TEST(Format, TypeMismatchPrintsTheValue) {
    EXPECT_EQ(fmt("%d", "12ab"), "12ab");
    EXPECT_EQ(fmt("%s %s %s", 42, -7, UINT64_MAX), "42 -7 18446744073709551615");
    // The argument's own signedness wins over %u, so -3 doesn't wrap.
    EXPECT_EQ(fmt("%u", -3), "-3");
    EXPECT_EQ(fmt("%d", 'A'), "65");
    EXPECT_EQ(fmt("%c", "word"), "word");
    EXPECT_EQ(fmt("%c", 0), "");
    const char* nullText = nullptr;
    EXPECT_EQ(fmt("%s", nullText), "(null)");
    EXPECT_EQ(fmt("%d%d", true, false), "10");
}

TEST(Format, UnknownConversionsAreCopiedAndTakeNoValue) {
    // An unsupported conversion is copied as text and uses up no argument, so "v" is still there
    // for the %s. In particular, %n never writes through an argument.
    EXPECT_EQ(fmt("%n%s", "v"), "%nv");
    EXPECT_EQ(fmt("%p %s", "v"), "%p v");
    EXPECT_EQ(fmt("%f|%s", "v"), "%f|v");
    EXPECT_EQ(fmt("%*d|%s", "v"), "%*d|v");
    EXPECT_EQ(fmt("end %"), "end %");
    EXPECT_EQ(fmt("end %-5"), "end %-5");
    EXPECT_EQ(fmt("end %l"), "end %l");
}

TEST(Format, CutAt511) {
    EXPECT_EQ(TAVIX_MAX_MESSAGE_LENGTH, 511u);
    const std::string big(600, 'b');
    const std::string out = fmt("X %s", big);
    // Two characters of fixed text leave room for 509 of the 600 letters.
    ASSERT_EQ(out.size(), 511u);
    EXPECT_EQ(out, ("X " + big).substr(0, 511));
    // Exactly 511 characters fit uncut; 510 shows that nothing is padded.
    EXPECT_EQ(fmt("%s", std::string(511, 'c')).size(), 511u);
    EXPECT_EQ(fmt("%s", std::string(510, 'c')).size(), 510u);
    // Huge widths and precisions are bounded by the cut.
    EXPECT_EQ(fmt("%999999999999d", 1).size(), 511u);
    EXPECT_EQ(fmt("%.999999999999d", 1).size(), 511u);
    EXPECT_EQ(fmt("%-99999s|", "a").size(), 511u);
    // Long format text alone is cut too.
    EXPECT_EQ(fmt(std::string(2000, 'f').c_str()).size(), 511u);
}

TEST(Format, TextWithEmbeddedNulFromView) {
    // The explicit length of 3 is needed, since building the view from the literal alone would
    // stop at the NUL.
    const std::string_view sv("a\0b", 3);
    EXPECT_EQ(fmt("%s", sv), std::string("a\0b", 3));
}
