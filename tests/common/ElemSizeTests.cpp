// evaluateElemSize: implicit and explicit lengths over the types, and the types that stop.
#include <gtest/gtest.h>

#include <string>

#include "common/CommUtils.h"

using namespace tavix;

namespace {

// Checks evaluateElemSize from two tables, after pinning numeric values of the type and AMODE
// constants. SizeCase rows hold a type, a text and a length with the size expected back; StopCase
// rows hold types for which the call must end the process with a message. Each row becomes a
// separate test named by its first field. The two tables share no type, so a type that gains
// support has to move from the second to the first.
TEST(DataTypeValues, MatchTheTable)
{
    EXPECT_EQ(I_TYPE_C, 0);
    EXPECT_EQ(I_TYPE_G, 1);
    EXPECT_EQ(I_TYPE_J, 15);
    EXPECT_EQ(I_TYPE_Q, 16);
    EXPECT_EQ(I_TYPE_LQ, 30);
    EXPECT_EQ(I_TYPE_FD, 31);
    EXPECT_EQ(I_TYPE_AD, 32);
    EXPECT_EQ(I_TYPE_VD, 33);
    EXPECT_EQ(I_TYPE_LD, 39);
    EXPECT_EQ(I_TYPE_LABEL, 40);
    EXPECT_EQ(I_TYPE_NONE, 41);
    EXPECT_EQ(AMODE_24, 0);
    EXPECT_EQ(AMODE_31, 1);
    EXPECT_EQ(AMODE_64, 2);
    EXPECT_EQ(AMODE_ANY, 3);
}

// The type is a plain integer so that rows can also carry numbers outside the enumerators, such as
// -1, 42 and 1000; the test casts it just before the call.
struct SizeCase {
    // Becomes part of the test's name, so it must be unique in its table and hold just letters,
    // digits and underscores.
    const char* name;
    int32_t type;
    std::string text;
    // Zero asks for the implicit length, worked out from type and text; another value is an
    // explicit length, which most types return unchanged.
    size_t length;
    size_t result;
};

class ElemSize : public ::testing::TestWithParam<SizeCase> {};

TEST_P(ElemSize, GivesTheLengthOfOneElement)
{
    const SizeCase& c = GetParam();
    EXPECT_EQ(CommUtils::evaluateElemSize(c.text, c.length, static_cast<DataType>(c.type)),
              c.result);
}

// Implicit lengths round up to whole bytes and are at least 1, even for empty text. X packs two
// digits a byte, so ABC gives 2; B packs eight, so nine digits give 2. P counts digits without
// sign or point and adds a half byte for the sign: 15 digits give 15 / 2 + 1 = 8. Z takes one byte
// a digit. Labels stay 4 whatever length is given, and numbers outside the enumerators give 0,
// even with an explicit length.
INSTANTIATE_TEST_SUITE_P(Table, ElemSize, ::testing::Values(
    SizeCase{"C_Empty", I_TYPE_C, "", 0, 1},
    SizeCase{"C_Text", I_TYPE_C, "HELLO", 0, 5},
    SizeCase{"C_SignCounts", I_TYPE_C, "-AB", 0, 3},
    SizeCase{"C_Explicit", I_TYPE_C, "HELLO", 2, 2},
    SizeCase{"X_Odd", I_TYPE_X, "ABC", 0, 2},
    SizeCase{"X_Even", I_TYPE_X, "ABCD", 0, 2},
    SizeCase{"X_Empty", I_TYPE_X, "", 0, 1},
    SizeCase{"B_NineDigits", I_TYPE_B, "111111111", 0, 2},
    SizeCase{"B_Eight", I_TYPE_B, "10101010", 0, 1},
    SizeCase{"B_One", I_TYPE_B, "1", 0, 1},
    SizeCase{"B_Empty", I_TYPE_B, "", 0, 1},
    SizeCase{"F", I_TYPE_F, "1", 0, 4},
    SizeCase{"F_Explicit", I_TYPE_F, "1", 3, 3},
    SizeCase{"L_IsEight", I_TYPE_L, "1", 0, 8},
    SizeCase{"H", I_TYPE_H, "1", 0, 2},
    SizeCase{"E", I_TYPE_E, "1.5", 0, 4},
    SizeCase{"D", I_TYPE_D, "1.5", 0, 8},
    SizeCase{"P_Plus", I_TYPE_P, "+123", 0, 2},
    SizeCase{"P_PointIsNoDigit", I_TYPE_P, "1.23", 0, 2},
    SizeCase{"P_SignAndPoint", I_TYPE_P, "-12345678.1234567", 0, 8},
    SizeCase{"P_Even", I_TYPE_P, "12", 0, 2},
    SizeCase{"P_Minus", I_TYPE_P, "-1", 0, 1},
    SizeCase{"P_Empty", I_TYPE_P, "", 0, 1},
    SizeCase{"P_Explicit", I_TYPE_P, "12345", 1, 1},
    SizeCase{"Z_Minus", I_TYPE_Z, "-12", 0, 2},
    SizeCase{"Z_Plain", I_TYPE_Z, "123", 0, 3},
    SizeCase{"Z_PointIsNoDigit", I_TYPE_Z, "1.5", 0, 2},
    SizeCase{"Z_SignAlone", I_TYPE_Z, "-", 0, 1},
    SizeCase{"Z_Empty", I_TYPE_Z, "", 0, 1},
    SizeCase{"Z_Explicit", I_TYPE_Z, "123", 7, 7},
    SizeCase{"A", I_TYPE_A, "X", 0, 4},
    SizeCase{"A_Explicit", I_TYPE_A, "X", 3, 3},
    SizeCase{"Y", I_TYPE_Y, "X", 0, 2},
    SizeCase{"S", I_TYPE_S, "0(12)", 0, 2},
    SizeCase{"V", I_TYPE_V, "EXT", 0, 4},
    SizeCase{"J", I_TYPE_J, "X", 0, 4},
    SizeCase{"FD", I_TYPE_FD, "1", 0, 8},
    SizeCase{"AD_IsFour", I_TYPE_AD, "X", 0, 4},
    SizeCase{"AD_Explicit", I_TYPE_AD, "X", 8, 8},
    SizeCase{"Label", I_TYPE_LABEL, "", 0, 4},
    SizeCase{"Label_IgnoresExplicit", I_TYPE_LABEL, "", 2, 4},
    SizeCase{"Above_42", 42, "", 0, 0},
    SizeCase{"Above_1000", 1000, "X", 5, 0},
    SizeCase{"Negative", -1, "", 0, 0}),
    [](const auto& info) { return std::string(info.param.name); });

struct StopCase {
    const char* name;
    int32_t type;
    const char* message;
};

class ElemSizeStops : public ::testing::TestWithParam<StopCase> {};

TEST_P(ElemSizeStops, WithStatus255EvenWithAnExplicitLength)
{
    const StopCase& c = GetParam();
    const DataType type = static_cast<DataType>(c.type);
    // The call runs in a child process, so its exit does not end the test program; the message is
    // a pattern looked for in the child's stderr.
    EXPECT_EXIT(CommUtils::evaluateElemSize("1", 0, type), ::testing::ExitedWithCode(255),
                c.message);
    // A nonzero length must not bypass the type check.
    EXPECT_EXIT(CommUtils::evaluateElemSize("1", 4, type), ::testing::ExitedWithCode(255),
                c.message);
}

// G alone expects "not implemented"; the other rows expect "not supported".
INSTANTIATE_TEST_SUITE_P(Table, ElemSizeStops, ::testing::Values(
    StopCase{"G", I_TYPE_G, "type G not implemented"},
    StopCase{"Q", I_TYPE_Q, "type Q not supported"},
    StopCase{"R", I_TYPE_R, "type R not supported"},
    StopCase{"U", I_TYPE_U, "type U not supported"},
    StopCase{"CA", I_TYPE_CA, "type CA not supported"},
    StopCase{"CE", I_TYPE_CE, "type CE not supported"},
    StopCase{"CU", I_TYPE_CU, "type CU not supported"},
    StopCase{"EH", I_TYPE_EH, "type EH not supported"},
    StopCase{"EB", I_TYPE_EB, "type EB not supported"},
    StopCase{"ED", I_TYPE_ED, "type ED not supported"},
    StopCase{"DH", I_TYPE_DH, "type DH not supported"},
    StopCase{"DB", I_TYPE_DB, "type DB not supported"},
    StopCase{"DD", I_TYPE_DD, "type DD not supported"},
    StopCase{"LH", I_TYPE_LH, "type LH not supported"},
    StopCase{"LB", I_TYPE_LB, "type LB not supported"},
    StopCase{"LQ", I_TYPE_LQ, "type LQ not supported"},
    StopCase{"VD", I_TYPE_VD, "type VD not supported"},
    StopCase{"JD", I_TYPE_JD, "type JD not supported"},
    StopCase{"QD", I_TYPE_QD, "type QD not supported"},
    StopCase{"QY", I_TYPE_QY, "type QY not supported"},
    StopCase{"RD", I_TYPE_RD, "type RD not supported"},
    StopCase{"SY", I_TYPE_SY, "type SY not supported"},
    StopCase{"LD", I_TYPE_LD, "type LD not supported"},
    StopCase{"NONE", I_TYPE_NONE, "type NONE not supported"}),
    [](const auto& info) { return std::string(info.param.name); });

} // namespace
