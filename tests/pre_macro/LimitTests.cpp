// Runaway expansions end with an error: macro nesting is limited to 255
// levels and expressions to 1000, without exhausting the program's stack;
// a statement that generates nothing is warned about once.
#include <gtest/gtest.h>

#include "MacroRun.h"

using namespace macrotest;

namespace {

size_t occurrences(const std::string& text, const std::string& part)
{
    size_t count = 0;
    for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1))
        ++count;
    return count;
}

// One statement continued over as many cards as it needs.
std::string continued(const std::string& name, const std::string& operation, const std::string& operand)
{
    std::string text = card(name, operation, operand);
    text.pop_back();
    std::string cards;
    while (text.size() > 71) {
        cards += text.substr(0, 71) + "X\n";
        text = std::string(15, ' ') + text.substr(71);
    }
    return cards + text + "\n";
}

// 1+(1+(1+...)): `levels` levels of nesting.
std::string nestedSum(int levels)
{
    std::string sum = "1";
    for (int i = 1; i < levels; ++i)
        sum = "1+(" + sum + ")";
    return sum;
}

// DEEP n: n+1 nested levels, the innermost first in the output.
const std::string DEEP = card("", "MACRO") + card("", "DEEP", "&N") + card("", "AIF", "(&N EQ 0).E") +
                         card("&M", "SETA", "&N-1") + card("", "DEEP", "&M") + card(".E", "ANOP") +
                         card("", "DC", "F'&N'") + card("", "MEND");

TEST(MacroNesting, TwoHundredFiftyFiveLevelsExpand)
{
    const Result run = preprocess(DEEP + card("", "DEEP", "254"));
    ASSERT_EQ(run.status, 0) << run.err.substr(0, 2000);
    EXPECT_EQ(run.asmi.substr(0, 2 * row("", "DC", "F'0'").size()), row("", "DC", "F'0'") + row("", "DC", "F'1'"));
    EXPECT_NE(run.asmi.find(row("", "DC", "F'254'")), std::string::npos);
}

TEST(MacroNesting, TwoHundredFiftySixLevelsFail)
{
    const Result run = preprocess(DEEP + card("", "DEEP", "255"));
    EXPECT_EQ(run.status, 255);
    EXPECT_NE(run.err.find("A.asm:5: macro DEEP nested deeper than 255 levels"), std::string::npos)
        << run.err.substr(0, 2000);
}

TEST(MacroNesting, EndlessRecursionEndsEveryLevel)
{
    // Two recursive calls per level would run 2^255 expansions without the
    // limit ending all active levels.
    const std::string source = card("", "MACRO") + card("", "BOTH") + card("", "BOTH") + card("", "BOTH") +
                               card("", "MEND") + card("", "BOTH") + card("", "MNOTE", "0,'OPEN CODE GOES ON'");
    const Result run = preprocess(source);
    EXPECT_EQ(run.status, 255);
    EXPECT_NE(run.err.find("A.asm:3: macro BOTH nested deeper than 255 levels"), std::string::npos)
        << run.err.substr(0, 2000);
    EXPECT_EQ(run.out, "[MNOTE : 0,OPEN CODE GOES ON]\n");
}

TEST(ExpressionDepth, NestingWithinTheLimitIsEvaluated)
{
    const Result run = preprocess(continued("&A", "SETA", nestedSum(500)) + card("", "DC", "F'&A'"));
    ASSERT_EQ(run.status, 0) << run.err.substr(0, 2000);
    EXPECT_EQ(run.asmi, row("", "DC", "F'500'"));
}

TEST(ExpressionDepth, DeeperIsSaidOnceAndFailsTheRun)
{
    const Result run = preprocess(continued("&A", "SETA", nestedSum(3000)) + card("", "DC", "F'&A'"));
    EXPECT_EQ(run.status, 255);
    EXPECT_EQ(occurrences(run.err, "expression nested deeper than 1000 levels"), 1u) << run.err.substr(0, 2000);
    EXPECT_EQ(occurrences(run.err, "impossible"), 0u) << run.err.substr(0, 2000);
}

TEST(NoOperation, WarnedOncePerStatementAndTheRunGoesOn)
{
    // Each of the three calls runs the statement without operation.
    const std::string source = card("", "MACRO") + card("", "NOOP") + "LR,12,15\n" + card("", "LR", "1,2") +
                               card("", "MEND") + card("", "NOOP") + card("", "NOOP") + card("", "NOOP") + "\n";
    const Result run = preprocess(source);
    ASSERT_EQ(run.status, 0) << run.err.substr(0, 2000);
    EXPECT_EQ(occurrences(run.err, "A.asm:3: warning: statement without operation"), 1u) << run.err;
    EXPECT_EQ(run.asmi, row("", "LR", "1,2") + row("", "LR", "1,2") + row("", "LR", "1,2"));
}

} // namespace
