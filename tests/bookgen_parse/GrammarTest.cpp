// Records the grammar collects per DSECT, the parser's messages and its
// limits (long names, many statements, deep nesting).
#include <gtest/gtest.h>

#include <ostream>
#include <string>

#include "SourceRun.h"

namespace {

// Feeds source text to bookgen_test::parse and compares the return code, the collected records
// rendered as text, and the error output with literals. The rows of kParseCases run through one
// parameterised test; size limits and line counting across inputs have tests of their own. The
// code is 0 for accepted input, 1 for a syntax error and 2 when the parser runs out of stack. In
// rendered records a DSECT's statements stand in braces after its name, and a dash marks an absent
// part.
struct ParseCase {
    const char* name;
    std::string text;
    int result;
    std::string records;
    std::string errors;
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of
// ParseCase. Failure output then shows the row's name and not a dump of the struct.
void PrintTo(const ParseCase& c, std::ostream* out)
{
    *out << c.name;
}

class Grammar : public testing::TestWithParam<ParseCase> {};

TEST_P(Grammar, CollectsTheRecordsOrReportsTheError)
{
    // Without a second argument the line count starts again, so the positions expected in the rows
    // do not depend on which tests ran before.
    const auto run = bookgen_test::parse(GetParam().text);
    EXPECT_EQ(run.result, GetParam().result);
    // Records are compared after a failed parse too: "ORG A+4" returns 1 yet keeps its DSECT,
    // because the error shows only at the 4, while the other failing rows expect no records.
    EXPECT_EQ(run.records, GetParam().records);
    EXPECT_EQ(run.errors, GetParam().errors);
}

// DS operands render as [dup type#asmDataType prog len scale exp value modifier].
const ParseCase kParseCases[] = {
    {"StatementsOfADsect", "R DSECT\nF1 DS CL8\nF2 DS 2F\n ORG F1\nF3 DS H\n", 0,
     "R{DS F1 [- C#0 - 8 - - - Y]; DS F2 [2 F#4 - - - - - B]; ORG - F1; DS F3 [- H#5 - - - - - B]}", ""},
    {"StatementsBeforeTheFirstDsectAreDropped", "X DS F\n ORG X\nR DSECT\nY DS F\n", 0,
     "R{DS Y [- F#4 - - - - - B]}", ""},
    {"InputWithoutDsect", "X DS F\n", 0, "", ""},
    {"SameNameTwiceMakesTwoDsects", "R DSECT\nA DS F\nR DSECT\n", 0, "R{DS A [- F#4 - - - - - B]} R{}", ""},
    {"UnnamedDsect", " DSECT\n DS XL2\n", 0, "-{DS - [- X#2 - 2 - - - Y]}", ""},
    {"NamedOrgWithoutOperand", "R DSECT\nX ORG\n", 0, "R{ORG X}", ""},
    {"OrgToALiteral", "R DSECT\n ORG =F'1'\n", 0, "R{ORG - [- F#4 - - - - 1 B]}", ""},
    {"EquIsDropped", "A EQU 5\nR DSECT\nB EQU L'A\n", 0, "R{}", ""},
    {"UnnamedDcIsPassedOver", "R DSECT\n DC F'1'\nB DS F\n", 0, "R{DS B [- F#4 - - - - - B]}", ""},
    {"LengthExpression", "R DSECT\nA DS CL(N)\n", 0, "R{DS A [- C#0 - N - - - Y]}", ""},
    {"ProgramTypeAndLength", "R DSECT\nA DS CP(7)L2\n", 0, "R{DS A [- C#0 7 2 - - - Y]}", ""},
    {"ScaleAndExponent", "R DSECT\nA DS PL4S2E3\n", 0, "R{DS A [- P#8 - 4 2 3 - Y]}", ""},
    {"TwoLetterTypeWithLength", "R DSECT\nA DS LDL8\n", 0, "R{DS A [- LD#38 - 8 - - - Y]}", ""},
    {"ParenthesizedDuplicationAndValue", "R DSECT\nA DS (N)F(X)\n", 0, "R{DS A [N F#4 - - - - X B]}", ""},
    {"LengthAttributeValue", "R DSECT\nA DS F(L'X)\n", 0, "R{DS A [- F#4 - - - - L'X B]}", ""},
    {"QuotedValueLosesItsQuotes", "R DSECT\nA DS CL3'A''B'\n", 0, "R{DS A [- C#0 - 3 - - A''B Y]}", ""},
    {"SelfDefiningTermKeepsItsLetter", "R DSECT\n ORG X'10'\n", 0, "R{ORG - X}", ""},
    {"EmptyInput", "", 1, "", "[PARSER:ERROR:1:1] syntax error, unexpected TOK_EOF\n"},
    {"NamedDcLeavesItsName", "R DSECT\nA DC F'1'\nB DS F\n", 1, "",
     "[PARSER:ERROR:3:2] syntax error, unexpected NAME_ORDINARY_SYMBOL, expecting DSECT or DS or ORG or EQU\n"},
    {"EquWithoutTokenOperand", "R DSECT\nA EQU *\nB DS F\n", 1, "",
     "[PARSER:ERROR:3:2] syntax error, unexpected NAME_ORDINARY_SYMBOL\n"},
    {"DsWithoutType", "R DSECT\n DS 8\n", 1, "", "[PARSER:ERROR:3:1] syntax error, unexpected TOK_EOF\n"},
    // The statement list is closed before the second term shows the error.
    {"OrgTermsWithoutOperator", "R DSECT\n ORG A+4\n", 1, "R{ORG - A}",
     "[PARSER:ERROR:2:9] syntax error, unexpected DECIMAL_INTEGER, expecting TOK_EOF\n"},
};

// The row name becomes part of the test name, so it must be unique and made of letters and digits.
INSTANTIATE_TEST_SUITE_P(Inputs, Grammar, testing::ValuesIn(kParseCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(GrammarLimits, LongNamesAndManyStatementsAreKept)
{
    const std::string longName(100000, 'L');
    std::string text = "R DSECT\n" + longName + " DS F\n";
    // The brace stays open here and is closed in the final comparison, after the loop has appended
    // its statements.
    std::string expected = "R{DS " + longName + " [- F#4 - - - - - B]";
    // Starting at 0 also covers a length of zero: the first round expects "F0" with an explicit
    // length of 0. The DSECT ends up with 5001 statements.
    for (int i = 0; i < 5000; ++i) {
        text += "F" + std::to_string(i) + " DS XL" + std::to_string(i) + "\n";
        expected += "; DS F" + std::to_string(i) + " [- X#2 - " + std::to_string(i) + " - - - Y]";
    }
    const auto run = bookgen_test::parse(text);
    EXPECT_EQ(run.result, 0);
    EXPECT_EQ(run.records, expected + "}");
}

TEST(GrammarLimits, NestingBeyondTheStackEndsWithMemoryExhausted)
{
    // Each open parenthesis stays on the parser stack until its partner arrives, and 12000 of them
    // exceed Bison's default depth limit of 10000.
    const std::string depth(12000, '(');
    const auto run = bookgen_test::parse("R DSECT\n DS " + depth + "1" + std::string(12000, ')') + "F\n");
    EXPECT_EQ(run.result, 2);
    // Skips the bracketed prefix and the blank after it, so the test does not depend on the
    // position at which the stack ran out.
    EXPECT_EQ(run.errors.substr(run.errors.find(']') + 2), "memory exhausted\n");
}

TEST(GrammarInputs, LineNumbersContinueIntoTheNextInput)
{
    EXPECT_EQ(bookgen_test::parse("R DSECT\nA DS F\n").result, 0);
    const auto second = bookgen_test::parse("A DC F'1'\nB DS F\n", false);
    EXPECT_EQ(second.errors,
              "[PARSER:ERROR:4:2] syntax error, unexpected NAME_ORDINARY_SYMBOL, expecting DSECT or DS or ORG or EQU\n");
}

} // namespace
