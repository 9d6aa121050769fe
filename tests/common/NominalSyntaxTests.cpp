// withoutReadingBlanks and findInvalidNominalChar: the blanks each type ignores and the
// characters each type allows in its nominal values.
#include <gtest/gtest.h>

#include <string>

#include "common/CommUtils.h"

using namespace tavix;

namespace {

// Two tables drive CommUtils: one compares a text after its blanks are dropped, the other the
// zero-based index of the first character refused for a type. The two functions are called apart,
// so the check sees its text just as the row gives it, blanks included. Each row runs as a test of
// its own, and its name becomes the end of the test's name.
constexpr size_t sound = std::string::npos;

// GoogleTest needs the name unique in its table and made of letters, digits and underscores, hence
// "C_KeepsThem".
struct BlankCase {
    const char* name;
    DataType type;
    std::string text;
    std::string result;
};

class ReadingBlanks : public ::testing::TestWithParam<BlankCase> {};

TEST_P(ReadingBlanks, AreDroppedWhereTheTypeIgnoresThem)
{
    const BlankCase& c = GetParam();
    EXPECT_EQ(CommUtils::withoutReadingBlanks(c.text, c.type), c.result);
}

// Leading, inner and trailing blanks all go for F: " 1 000 " gives "1000". Only blanks go: "01,
// 02" keeps its comma. The C, G and A rows must come back unchanged, "A B " with its last blank
// too.
INSTANTIATE_TEST_SUITE_P(Table, ReadingBlanks, ::testing::Values(
    BlankCase{"X", I_TYPE_X, "40 2020", "402020"},
    BlankCase{"B", I_TYPE_B, "1010 0101", "10100101"},
    BlankCase{"F", I_TYPE_F, " 1 000 ", "1000"},
    BlankCase{"H", I_TYPE_H, "-1 0", "-10"},
    BlankCase{"D", I_TYPE_D, "1 0", "10"},
    BlankCase{"P", I_TYPE_P, "1 234", "1234"},
    BlankCase{"Z", I_TYPE_Z, "1 2.3", "12.3"},
    BlankCase{"WithComma", I_TYPE_X, "01, 02", "01,02"},
    BlankCase{"C_KeepsThem", I_TYPE_C, "A B ", "A B "},
    BlankCase{"G_KeepsThem", I_TYPE_G, "A B", "A B"},
    BlankCase{"A_KeepsThem", I_TYPE_A, "X + 1", "X + 1"},
    BlankCase{"NoBlank", I_TYPE_X, "FF", "FF"}),
    [](const auto& info) { return std::string(info.param.name); });

struct SyntaxCase {
    const char* name;
    DataType type;
    std::string text;
    // It equals the length of the text when the text ends too early: "1E+" has indexes 0 to 2 and
    // gives 3, as the exponent's digits are missing.
    size_t position; // sound: none
};

class NominalSyntax : public ::testing::TestWithParam<SyntaxCase> {};

TEST_P(NominalSyntax, FindsTheFirstCharacterTheTypeDoesNotAllow)
{
    const SyntaxCase& c = GetParam();
    EXPECT_EQ(CommUtils::findInvalidNominalChar(c.text, c.type), c.position);
}

// The same text can pass for one type and fail for another: an exponent is allowed for F, but
// "1E2" for P stops at the E, index 1. In "1.2.3" the first point is accepted and the second,
// index 3, is refused. An empty text passes for X, F and P, while a lone sign does not.
INSTANTIATE_TEST_SUITE_P(Table, NominalSyntax, ::testing::Values(
    SyntaxCase{"X_Digits", I_TYPE_X, "0123456789ABCDEFabcdef", sound},
    SyntaxCase{"X_Empty", I_TYPE_X, "", sound},
    SyntaxCase{"X_LetterG", I_TYPE_X, "4G", 1},
    SyntaxCase{"X_Sign", I_TYPE_X, "-1", 0},
    SyntaxCase{"X_Blank", I_TYPE_X, "4 0", 1},
    SyntaxCase{"B_Digits", I_TYPE_B, "0101", sound},
    SyntaxCase{"B_Two", I_TYPE_B, "102", 2},
    SyntaxCase{"F_Integer", I_TYPE_F, "-123", sound},
    SyntaxCase{"F_Plus", I_TYPE_F, "+7", sound},
    SyntaxCase{"F_Empty", I_TYPE_F, "", sound},
    SyntaxCase{"F_Fraction", I_TYPE_F, "1.5", sound},
    SyntaxCase{"F_PointFirst", I_TYPE_F, ".5", sound},
    SyntaxCase{"F_PointLast", I_TYPE_F, "5.", sound},
    SyntaxCase{"F_Exponent", I_TYPE_F, "1.5E2", sound},
    SyntaxCase{"F_SignedExponent", I_TYPE_F, "15e-1", sound},
    SyntaxCase{"F_ExponentWithoutDigits", I_TYPE_F, "1E+", 3},
    SyntaxCase{"F_ExponentWithoutNumber", I_TYPE_F, "E2", 0},
    SyntaxCase{"F_Letter", I_TYPE_F, "1Q", 1},
    SyntaxCase{"F_Unsigned", I_TYPE_F, "U1", 0},
    SyntaxCase{"F_SignAlone", I_TYPE_F, "-", 1},
    SyntaxCase{"F_PointAlone", I_TYPE_F, ".", 1},
    SyntaxCase{"H_TwoSigns", I_TYPE_H, "--1", 1},
    SyntaxCase{"H_InnerSign", I_TYPE_H, "1-2", 1},
    SyntaxCase{"D_TwoPoints", I_TYPE_D, "1.2.3", 3},
    SyntaxCase{"P_Fraction", I_TYPE_P, "-12345678.1234567", sound},
    SyntaxCase{"P_Empty", I_TYPE_P, "", sound},
    SyntaxCase{"P_NoExponent", I_TYPE_P, "1E2", 1},
    SyntaxCase{"P_Letter", I_TYPE_P, "1A3", 1},
    SyntaxCase{"Z_Fraction", I_TYPE_Z, "+1.5", sound},
    SyntaxCase{"Z_SignAlone", I_TYPE_Z, "+", 1},
    SyntaxCase{"C_Anything", I_TYPE_C, "?!", sound},
    SyntaxCase{"A_NotChecked", I_TYPE_A, "X+1", sound}),
    [](const auto& info) { return std::string(info.param.name); });

} // namespace
