// COPY: members from the library, missing members, nesting, repeated
// execution and member names given by SET symbols.
#include <gtest/gtest.h>

#include "MacroRun.h"

using namespace macrotest;

namespace {

// Checks what COPY does with library members: their statements run in place of the COPY, each time
// it is executed, and share its macros and symbols with the code around it. All runs get this one
// constant library, so a member added for one case is present in the others too; BROKEN and SELF
// lie here during the successful runs and must do no harm until copied. Member names appear with
// and without the .cpy ending, and the decks name them without it. The table covers single decks,
// and two separate tests cover built-in members and what follows a missing one.
const Library library = {
    {"ONE.cpy", card("", "DC", "C'ONE'")},
    {"TWO", card("", "DC", "C'TWO1'") + card("", "COPY", "ONE") + card("", "DC", "C'TWO2'")},
    {"DEFS.cpy", card("", "MACRO") + card("", "FROMCPY", "&P") + card("", "DC", "C'&P'") + card("", "MEND")},
    {"LOCAL.cpy", card("", "LCLC", "&V") + card("&V", "SETC", "'V&V'") + card("", "DC", "C'&V'")},
    {"JUMP.cpy", card("", "AGO", ".IN") + card("", "DC", "C'SKIPPED'") + card(".IN", "DC", "C'IN'")},
    {"SELF.cpy", card("", "DC", "C'S'") + card("", "COPY", "SELF")},
    {"TWICE.cpy", card("", "COPY", "TWICE") + card("", "COPY", "TWICE")},
    {"BROKEN.cpy", card("", "AIF", "(((")},
    {"DFHEIBLK.cpy", card("", "DC", "C'LIBRARY'")},
};

struct Case {
    // Used as the gtest name suffix, so it must be unique in the table and free of spaces and
    // punctuation.
    const char* title;
    std::string source;
    // Either 0 or 255 in the table; rows with 255 also expect an empty result.
    int status;
    std::string asmi;                // expected output of a successful run
    std::vector<std::string> errors; // each must appear on standard error
};

void PrintTo(const Case& c, std::ostream* os) { *os << c.title; }

class Copy : public ::testing::TestWithParam<Case> {};

// Successful and failing cases share this body. A row with an empty error list has just its status
// and result checked, so its error text is not compared.
TEST_P(Copy, RunsTheMemberAfterTheStatement)
{
    const Case& c = GetParam();
    const Result run = preprocess(c.source, library);
    EXPECT_EQ(run.status, c.status) << run.err;
    EXPECT_EQ(run.asmi, c.asmi);
    for (const std::string& error : c.errors) {
        EXPECT_NE(run.err.find(error), std::string::npos) << "missing: " << error << "\nin: " << run.err;
    }
}

// Nested expects TWO1, ONE, TWO2, which shows that a member resumes after its own inner COPY.
// InALoopRunsOncePerExecution branches back at &I = 1 and 2 and falls through at 3, giving three
// copies. In MemberDeclaresLocals, &V starts empty, so 'V&V' yields V. TWICE copies itself two
// times per level: if the limit of 64 ended just the innermost level, the number of copies would
// double at each level and the run would practically not end.
INSTANTIATE_TEST_SUITE_P(
    Members, Copy,
    ::testing::Values(
        Case{"Found", card("", "DC", "C'A'") + card("", "COPY", "ONE") + card("", "DC", "C'B'"), 0,
             row("", "DC", "C'A'") + row("", "DC", "C'ONE'") + row("", "DC", "C'B'"),
             {}},
        Case{"Nested", card("", "COPY", "TWO") + card("", "DC", "C'B'"), 0,
             row("", "DC", "C'TWO1'") + row("", "DC", "C'ONE'") + row("", "DC", "C'TWO2'") + row("", "DC", "C'B'"),
             {}},
        Case{"TwiceInARow", card("", "COPY", "ONE") + card("", "COPY", "ONE"), 0,
             row("", "DC", "C'ONE'") + row("", "DC", "C'ONE'"), {}},
        Case{"InALoopRunsOncePerExecution",
             card("&I", "SETA", "0") + card(".L", "ANOP") + card("", "COPY", "ONE") + card("&I", "SETA", "&I+1") +
                 card("", "DC", "F'&I'") + card("", "AIF", "(&I LT 3).L"),
             0,
             row("", "DC", "C'ONE'") + row("", "DC", "F'1'") + row("", "DC", "C'ONE'") + row("", "DC", "F'2'") +
                 row("", "DC", "C'ONE'") + row("", "DC", "F'3'"),
             {}},
        Case{"InAMacroExpandedTwice",
             card("", "MACRO") + card("", "CM") + card("", "COPY", "ONE") + card("", "DC", "C'M'") + card("", "MEND") +
                 card("", "CM") + card("", "CM"),
             0, row("", "DC", "C'ONE'") + row("", "DC", "C'M'") + row("", "DC", "C'ONE'") + row("", "DC", "C'M'"),
             {}},
        Case{"MemberDefinesAMacro", card("", "COPY", "DEFS") + card("", "FROMCPY", "XY"), 0,
             row("", "DC", "C'XY'"), {}},
        Case{"MemberDeclaresLocals", card("", "COPY", "LOCAL"), 0, row("", "DC", "C'V'"), {}},
        Case{"MemberBranchesToItsOwnSequenceSymbol", card("", "COPY", "JUMP") + card("", "DC", "C'Z'"), 0,
             row("", "DC", "C'IN'") + row("", "DC", "C'Z'"), {}},
        Case{"BySetSymbol", card("&M", "SETC", "'ONE'") + card("", "COPY", "&M"), 0, row("", "DC", "C'ONE'"), {}},
        Case{"Missing", card("", "COPY", "NOSUCH") + card("", "MNOTE", "0,'AFTER'"), 255, "",
             {"TAVIXE1005", "COPYBOOK NOT FOUND - [NOSUCH]"}},
        Case{"BySetSymbolThatIsNoMemberName", card("&M", "SETC", "'../lib/ONE'") + card("", "COPY", "&M"), 255, "",
             {"../lib/ONE", "COPYBOOK NOT FOUND - [../lib/ONE]"}},
        Case{"MemberThatDoesNotParse", card("", "COPY", "BROKEN"), 255, "", {"[PP:COPY FAIL-"}},
        Case{"CopyingItselfStopsAtTheNestingLimit", card("", "COPY", "SELF"), 255, "",
             {"COPY SELF nested deeper than 64 levels"}},
        Case{"CopyingItselfTwiceStopsToo", card("", "COPY", "TWICE"), 255, "",
             {"COPY TWICE nested deeper than 64 levels"}}),
    [](const ::testing::TestParamInfo<Case>& info) { return std::string(info.param.title); });

// The library member of the same name is never read: the built-in text runs.
TEST(CopyBuiltIn, ComesBeforeTheLibrary)
{
    // The library's DFHEIBLK holds C'LIBRARY', a text that would give it away in the result if it
    // were read.
    const Result run = preprocess(card("", "COPY", "DFHEIBLK") + card("", "DC", "C'B'"), library);
    EXPECT_EQ(run.status, 0) << run.err;
    // rfind with position 0 matches at the start of the text or not at all, so this demands that
    // the result begins with the built-in text.
    EXPECT_EQ(run.asmi.rfind("DFHEIBLK    DSECT\n" + row("", "USING", "*,DFHEIBR"), 0), 0u) << run.asmi;
    EXPECT_EQ(run.asmi.find("LIBRARY"), std::string::npos) << run.asmi;
    // Searching for the two rows joined together shows that the deck's own DC follows directly
    // after the built-in EQU.
    EXPECT_NE(run.asmi.find(row("EIBLENG", "EQU", "*-EIBTIME") + row("", "DC", "C'B'")), std::string::npos) << run.asmi;
}

// The Missing case in the table cannot show this, since its result is empty either way. Here the
// note on standard output proves that the statement after the failed COPY was executed, although
// the run ends with 255.
TEST(CopyMissing, FollowingStatementsStillRun)
{
    const Result run = preprocess(card("", "COPY", "NOSUCH") + card("", "MNOTE", "0,'AFTER'"), library);
    EXPECT_EQ(run.status, 255);
    EXPECT_EQ(run.out, "[MNOTE : 0,AFTER]\n");
}

} // namespace
