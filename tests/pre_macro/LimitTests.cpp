// Runaway expansions end with an error: macro nesting is limited to 255
// levels, without exhausting the program's stack.
#include <gtest/gtest.h>

#include "MacroRun.h"

using namespace macrotest;

namespace {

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

} // namespace
