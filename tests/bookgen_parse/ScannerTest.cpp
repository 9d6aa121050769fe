// Tokens the scanner gives the grammar: what each field of a line yields,
// what is skipped, what is copied to standard output, and where tokens stand.
#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "BookgenParser.hh"
#include "SourceRun.h"

namespace {

using bookgen_test::ScannedToken;

// Runs source lines through bookgen_test::scan and checks the separate parts of its result:
// tokens, positions, text copied to standard output, and standard error. The rows of kTokenCases
// pair a text with its full token sequence and run through one parameterised test; the other parts
// are checked by tests of their own. An expected token is a kind from the parser's header with its
// text, and punctuation such as a parenthesis stands as its own character code with an empty text.
struct TokenCase {
    const char* name;
    std::string text;
    std::vector<ScannedToken> tokens;
};

void PrintTo(const TokenCase& c, std::ostream* out)
{
    *out << c.name;
}

class ScannerTokens : public testing::TestWithParam<TokenCase> {};

TEST_P(ScannerTokens, GivesTheTokensOfTheLine)
{
    // Compares whole sequences, so a surplus, missing or reordered token fails as much as a wrong
    // one. Rows with few tokens thereby also state what is skipped.
    EXPECT_EQ(bookgen_test::scan(GetParam().text).tokens, GetParam().tokens);
}

// The same letters give different kinds depending on where they stand. A word in the first column
// is a NAME_ORDINARY_SYMBOL, in an operand an OPERAND_ORDINARY_SYMBOL. C is C_TYPE as the type of
// a DS but C_TYPE_SELF in an ORG operand, and " DS (X'10')C" shows both readings in one line:
// X_TYPE_SELF inside the parentheses, C_TYPE after them. Behind the equals sign of an ORG literal
// the type reading returns, so "=F'1'" gives F_TYPE.
const TokenCase kTokenCases[] = {
    {"NamedDs", "FIELD1 DS CL8\n",
     {{NAME_ORDINARY_SYMBOL, "FIELD1"}, {DS, "DS"}, {C_TYPE, "C"}, {L_TYPE, "L"}, {DECIMAL_INTEGER, "8"}}},
    {"OrgOperand", " ORG FIELD1\n", {{ORG, "ORG"}, {OPERAND_ORDINARY_SYMBOL, "FIELD1"}}},
    {"DuplicatedLength", " DS 2XL4\n", {{DS, "DS"}, {DECIMAL_INTEGER, "2"}, {X_TYPE, "X"}, {L_TYPE, "L"},
                                         {DECIMAL_INTEGER, "4"}}},
    {"TwoLetterType", " DS FD\n", {{DS, "DS"}, {FD_TYPE, "FD"}}},
    {"TypeUIsSkipped", " DS U\n", {{DS, "DS"}}},
    {"QuotedValueWithDoubledQuote", " DS CL8'AB''C'\n",
     {{DS, "DS"}, {C_TYPE, "C"}, {L_TYPE, "L"}, {DECIMAL_INTEGER, "8"}, {QUOTED_STRING, "'AB''C'"}}},
    {"ParenthesizedDuplication", " DS (N)F\n",
     {{DS, "DS"}, {'(', ""}, {OPERAND_ORDINARY_SYMBOL, "N"}, {')', ""}, {F_TYPE, "F"}}},
    {"NestedParentheses", " DS ((N))CL(M)\n",
     {{DS, "DS"}, {'(', ""}, {'(', ""}, {OPERAND_ORDINARY_SYMBOL, "N"}, {')', ""}, {')', ""}, {C_TYPE, "C"},
      {L_TYPE, "L"}, {'(', ""}, {OPERAND_ORDINARY_SYMBOL, "M"}, {')', ""}}},
    {"SelfDefiningTermInOrg", " ORG C'A'\n", {{ORG, "ORG"}, {C_TYPE_SELF, "C"}, {QUOTED_STRING, "'A'"}}},
    {"SelfDefiningTermInDsParentheses", " DS (X'10')C\n",
     {{DS, "DS"}, {'(', ""}, {X_TYPE_SELF, "X"}, {QUOTED_STRING, "'10'"}, {')', ""}, {C_TYPE, "C"}}},
    {"LengthAttribute", "A EQU L'FLD\n",
     {{NAME_ORDINARY_SYMBOL, "A"}, {EQU, "EQU"}, {LENGTH_ATTR, "L'"}, {OPERAND_ORDINARY_SYMBOL, "FLD"}}},
    {"IntegerAndScaleAttributes", " ORG I'A,S'B\n",
     {{ORG, "ORG"}, {INTEGER_ATTR, "I'"}, {OPERAND_ORDINARY_SYMBOL, "A"}, {SCALE_ATTR, "S'"},
      {OPERAND_ORDINARY_SYMBOL, "B"}}},
    {"LocationCounterAndSignsAreSkipped", " ORG *+8\n", {{ORG, "ORG"}, {DECIMAL_INTEGER, "8"}}},
    {"EquDifference", "X EQU *-A\n", {{NAME_ORDINARY_SYMBOL, "X"}, {EQU, "EQU"}, {OPERAND_ORDINARY_SYMBOL, "A"}}},
    {"LoneAsteriskOperand", "X EQU *\n", {{NAME_ORDINARY_SYMBOL, "X"}, {EQU, "EQU"}}},
    {"LiteralInOrg", " ORG =F'1'\n", {{ORG, "ORG"}, {'=', ""}, {F_TYPE, "F"}, {QUOTED_STRING, "'1'"}}},
    {"DottedLengthReadAsByteLength", " DS CL.8\n",
     {{DS, "DS"}, {C_TYPE, "C"}, {L_TYPE, "L"}, {DECIMAL_INTEGER, "8"}}},
    {"CommasEndNothingInDs", " DS F,H\n", {{DS, "DS"}, {F_TYPE, "F"}, {H_TYPE, "H"}}},
    {"KeywordInsideAWord", " ADSX\n", {{DS, "DS"}, {X_TYPE, "X"}}},
    {"DsectIsOneToken", "R DSECT\n", {{NAME_ORDINARY_SYMBOL, "R"}, {DSECT, "DSECT"}}},
    {"OtherOperationsLeaveTheirName", "A DC F'1'\n USING R,12\n", {{NAME_ORDINARY_SYMBOL, "A"}}},
    {"LowerCaseOperationIsSkipped", " ds f\n", {}},
    {"NameMayBeginWithADigit", "1ST DS F\n", {{NAME_ORDINARY_SYMBOL, "1ST"}, {DS, "DS"}, {F_TYPE, "F"}}},
    {"NameOfSymbolCharacters", "#$@_\\\xA0\xFF DS F\n",
     {{NAME_ORDINARY_SYMBOL, "#$@_\\\xA0\xFF"}, {DS, "DS"}, {F_TYPE, "F"}}},
    {"VariableSymbolIsNoToken", "&V DS F\n", {{DS, "DS"}, {F_TYPE, "F"}}},
    {"EmptyLineSkipsTheNextName", "\nNAME DS F\n", {{DS, "DS"}, {F_TYPE, "F"}}},
    {"CommentKeywordsBecomeTokens", "* DS X\n", {{DS, "DS"}, {X_TYPE, "X"}}},
    {"CarriageReturnLineEnds", "A DS F\r\nB DS H\n\r",
     {{NAME_ORDINARY_SYMBOL, "A"}, {DS, "DS"}, {F_TYPE, "F"}, {NAME_ORDINARY_SYMBOL, "B"}, {DS, "DS"},
      {H_TYPE, "H"}}},
    {"TrailingCommaEndsTheEquLine", "A EQU 1,\nB DS F\n",
     {{NAME_ORDINARY_SYMBOL, "A"}, {EQU, "EQU"}, {DECIMAL_INTEGER, "1"}, {NAME_ORDINARY_SYMBOL, "B"}, {DS, "DS"},
      {F_TYPE, "F"}}},
    {"LineEndInsideParenthesesDoesNotEndTheOperand", " DS (N\nB)F\n",
     {{DS, "DS"}, {'(', ""}, {OPERAND_ORDINARY_SYMBOL, "N"}, {OPERAND_ORDINARY_SYMBOL, "B"}, {')', ""},
      {F_TYPE, "F"}}},
};

// As the row names turn into test names, two rows with the same name would clash.
INSTANTIATE_TEST_SUITE_P(Lines, ScannerTokens, testing::ValuesIn(kTokenCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(ScannerPositions, TokensCarryLineAndColumnOfTheirFirstCharacter)
{
    // X stands after an empty line and gives no token, so the fifth position belongs to DS. DS
    // starts in column 3 of its line, and the empty line's extra column makes that 4; N, C, L and
    // 8 are shifted by one in the same way, from 7, 9, 10 and 11 to 8, 10, 11 and 12.
    const auto run = bookgen_test::scan("R DSECT\n ORG FIELD1\n\nX DS (N)CL8\n");
    // The empty line counts no line but one column; "(" and ")" carry no position.
    const std::vector<std::pair<int, int>> expected = {{1, 1}, {1, 3}, {2, 2}, {2, 6}, {3, 4},  {0, 0},
                                                       {3, 8}, {0, 0}, {3, 10}, {3, 11}, {3, 12}};
    EXPECT_EQ(run.positions, expected);
}

TEST(ScannerCopies, CharactersNoRuleTakesGoToStandardOutput)
{
    // Just the asterisk is copied: the blanks are dropped, and DS and X become tokens.
    EXPECT_EQ(bookgen_test::scan("* DS X\n").copied, "*");
    EXPECT_EQ(bookgen_test::scan("{}\n").copied, "{}");
    // The one newline copied is the one inside the parentheses, where it does not end the operand.
    // The newline that ends the line is consumed.
    EXPECT_EQ(bookgen_test::scan(" DS (N\n)F\n").copied, "\n");
}

// No trace of the matches: standard error stays empty, also for copied characters.
TEST(ScannerQuiet, WritesNothingOnStandardError)
{
    // The second text takes the scanner through names, ORG and EQU operands; the third contains an
    // asterisk that is copied to standard output and must not show up here.
    for (const char* text : {"F DS C\n", "R DSECT\n ORG FIELD1\nX EQU *-R\n", "* DS X\n"}) {
        EXPECT_EQ(bookgen_test::scan(text).errors, "") << text;
    }
}

TEST(ScannerLongInput, NameLongerThanTheBufferIsOneToken)
{
    const std::string name(100000, 'N');
    const auto run = bookgen_test::scan(name + " DS F\n");
    // Must be an ASSERT, because front() on an empty vector is undefined.
    ASSERT_FALSE(run.tokens.empty());
    EXPECT_EQ(run.tokens.front(), (ScannedToken{NAME_ORDINARY_SYMBOL, name}));
    // Name, DS and F. A name cut at a buffer boundary would raise the count.
    EXPECT_EQ(run.tokens.size(), 3u);
}

} // namespace
