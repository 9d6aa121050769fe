// SET, AIF, AGO, ACTR, ANOP, MNOTE and OPSYN in open code and in macros,
// and substitution in model statements.
#include <gtest/gtest.h>

#include "MacroRun.h"

using namespace macrotest;

namespace {

// Runs small assembler decks through preprocess() and compares the exit status, the messages, the
// generated source and the notes with what the conditional-assembly rules demand. Most checks are
// table rows: a Success row must end clean with exact output, while a Failure row must end with
// status 255, no output and the listed messages. The decks are built from card(), one statement at
// a time, and the expected output from row(). Line numbers in expected messages count the cards of
// a deck from 1, so inserting a card shifts them. One separate test at the end covers a loop that
// fails at every pass.
struct Success {
    // Becomes the last part of the test name, so gtest needs it unique within the suite and made
    // of letters, digits and underscores.
    const char* title;
    std::string source;
    // Compared as a whole, so a missing, extra or reordered statement fails the case.
    std::string asmi;
    std::string out = ""; // standard output (macro notes)
};

// gtest finds this overload by argument-dependent lookup, so it must stay in the namespace of
// Success. Without it a failing case would be shown as a dump of the bytes of the struct.
void PrintTo(const Success& c, std::ostream* os) { *os << c.title; }

class Succeeds : public ::testing::TestWithParam<Success> {};

// The checks are EXPECT and not ASSERT, so a wrong status still lets the differences in text be
// shown, which usually explain the status.
TEST_P(Succeeds, GivesTheIntermediateSource)
{
    const Success& c = GetParam();
    const Result run = preprocess(c.source);
    EXPECT_EQ(run.status, 0) << run.err;
    // The closing line must be the entire error text. A warning that leaves the status at 0
    // therefore still fails the case.
    EXPECT_EQ(run.err, "[TAVIXPP: SUCC(0)] A.asm\n");
    EXPECT_EQ(run.asmi, c.asmi);
    // A row that gives no notes keeps the default empty string, which demands that nothing was
    // written.
    EXPECT_EQ(run.out, c.out);
}

// In SetcAndSetbValues, &B is 1 because 3 GT 2 holds, and &A is 1+7/2 = 1+3 = 4 by integer
// division, so the text is ABCD, 1, 4. In SetListBeyondTheDimensionGrowsTheArray, the values 5,6,7
// go to subscripts 2, 3 and 4 of a two-element array, so &X(3) is 6 and &X(4) is 7. In
// UntakenAifsDoNotUseTheCount, six AIFs run but just two branch, at &I = 1 and 2. In
// GeneratedNamesAreDefined, D' gives 1 for FIELD, 1 through &S and 0 for OTHER, hence 2.
INSTANTIATE_TEST_SUITE_P(
    Conditional, Succeeds,
    ::testing::Values(
        Success{"AifLoop",
                card("&I", "SETA", "0") + card(".L", "ANOP") + card("&I", "SETA", "&I+1") +
                    card("", "DC", "F'&I'") + card("", "AIF", "(&I LT 3).L"),
                row("", "DC", "F'1'") + row("", "DC", "F'2'") + row("", "DC", "F'3'")},
        Success{"AifTakesFirstTrueCondition",
                card("", "AIF", "(0).A,(1).B,(1).C") + card("", "DC", "C'0'") + card(".A", "DC", "C'A'") +
                    card(".B", "DC", "C'B'") + card(".C", "DC", "C'C'"),
                row("", "DC", "C'B'") + row("", "DC", "C'C'")},
        Success{"ComputedAgoSelectsByPosition",
                card("", "LCLA", "&K") + card("&K", "SETA", "2") + card("", "AGO", "(&K).A,.B,.C") +
                    card(".A", "DC", "C'A'") + card(".B", "DC", "C'B'") + card(".C", "DC", "C'C'"),
                row("", "DC", "C'B'") + row("", "DC", "C'C'")},
        Success{"ComputedAgoOutsideItsListFallsThrough",
                card("", "AGO", "(0).A,.B") + card("", "AGO", "(3).A,.B") + card("", "DC", "C'X'") +
                    card(".A", "DC", "C'A'") + card(".B", "DC", "C'B'"),
                row("", "DC", "C'X'") + row("", "DC", "C'A'") + row("", "DC", "C'B'")},
        Success{"AgoSkipsStatements",
                card("", "AGO", ".E") + card("", "DC", "C'SKIPPED'") + card(".E", "ANOP") + card("", "DC", "C'E'"),
                row("", "DC", "C'E'")},
        Success{"SetcAndSetbValues",
                card("&C", "SETC", "'AB'.'CD'") + card("&B", "SETB", "(3 GT 2)") + card("&A", "SETA", "&B+7/2") +
                    card("", "DC", "C'&C&B&A'"),
                row("", "DC", "C'ABCD14'")},
        Success{"SetToAnotherKindConvertsToTheTargetKind",
                card("", "LCLA", "&A") + card("", "LCLC", "&C") + card("&A", "SETC", "'12'") +
                    card("&C", "SETA", "-5") + card("", "DC", "C'&A.&C'"),
                row("", "DC", "C'12-5'")},
        Success{"SetListStoresFromTheFirstSubscript",
                card("", "LCLA", "&X(3)") + card("&X(2)", "SETA", "5,6") +
                    card("", "DC", "F'&X(1)',F'&X(2)',F'&X(3)'"),
                row("", "DC", "F'0',F'5',F'6'")},
        Success{"SetListBeyondTheDimensionGrowsTheArray",
                card("", "LCLA", "&X(2)") + card("&X(2)", "SETA", "5,6,7") + card("", "DC", "F'&X(3)',F'&X(4)'"),
                row("", "DC", "F'6',F'7'")},
        Success{"SetBeyondTheDimensionGrowsTheArray",
                card("", "LCLC", "&S(2)") + card("&S(5)", "SETC", "'E'") + card("", "DC", "C'&S(5)&S(4)'"),
                row("", "DC", "C'E'")},
        Success{"SetListFirstSubscriptIsAnExpression",
                card("", "LCLA", "&X(4)") + card("&I", "SETA", "1") + card("&X(&I+1)", "SETA", "7,8") +
                    card("", "DC", "F'&X(2)',F'&X(3)'"),
                row("", "DC", "F'7',F'8'")},
        Success{"SubstitutionInEveryField",
                card("&L", "SETC", "'LAB'") + card("&O", "SETC", "'AR'") + card("&L", "&O", "1,&L.X remark &Z"),
                row("LAB", "AR", "1,LABX")},
        Success{"MnoteForms",
                card("", "MNOTE", "4,'FOUR'") + card("", "MNOTE", "*,'STAR'") + card("", "MNOTE", "'NONE'") +
                    card("", "MNOTE", "0,'ZERO'") + card("", "DC", "C'X'"),
                row("", "DC", "C'X'"), "[MNOTE : 4,FOUR]\n[MNOTE : *,STAR]\n[MNOTE : ,NONE]\n[MNOTE : 0,ZERO]\n"},
        Success{"OpsynMakesASynonym",
                card("MYLR", "OPSYN", "LR") + card("", "MYLR", "1,2"), row("", "LR", "1,2")},
        Success{"InstructionWordGivenASynonymStaysAnInstruction",
                card("MYLR", "OPSYN", "LR") + card("", "LR", "1,2"), row("", "LR", "1,2")},
        Success{"LaterOpsynOfTheSameWordReplacesTheEarlier",
                card("X", "OPSYN", "LR") + card("X", "OPSYN", "AR") + card("", "X", "1,2"), row("", "AR", "1,2")},
        Success{"OpsynToTitleDropsTheStatement",
                card("HEAD", "OPSYN", "TITLE") + card("", "HEAD", "'X'") + card("", "DC", "C'Y'"),
                row("", "DC", "C'Y'")},
        Success{"ActrZeroIsFineWithoutBranches",
                card("", "ACTR", "0") + card("", "AIF", "(0).E") + card("", "DC", "C'Y'") + card(".E", "ANOP"),
                row("", "DC", "C'Y'")},
        // Only branches taken count: three passes with one untaken AIF each fit ACTR 3.
        Success{"UntakenAifsDoNotUseTheCount",
                card("", "ACTR", "3") + card("&I", "SETA", "0") + card(".L", "ANOP") + card("&I", "SETA", "&I+1") +
                    card("", "AIF", "(&I EQ 9).L") + card("", "AIF", "(&I LT 3).L") + card("", "DC", "F'&I'"),
                row("", "DC", "F'3'")},
        Success{"MacroRunsItsOwnLoopWithSetAndAif",
                card("", "MACRO") + card("", "LOOP", "&N") + card("", "LCLA", "&I") + card(".T", "ANOP") +
                    card("&I", "SETA", "&I+1") + card("", "DC", "F'&I'") + card("", "AIF", "(&I LT &N).T") +
                    card("", "MEND") + card("", "LOOP", "2") + card("", "LOOP", "1"),
                row("", "DC", "F'1'") + row("", "DC", "F'2'") + row("", "DC", "F'1'")},
        Success{"MexitEndsTheExpansion",
                card("", "MACRO") + card("", "QUIT") + card("", "DC", "C'A'") + card("", "MEXIT") +
                    card("", "DC", "C'B'") + card("", "MEND") + card("", "QUIT") + card("", "DC", "C'C'"),
                row("", "DC", "C'A'") + row("", "DC", "C'C'")},
        // A name made by substitution is defined for D', by name or through a SET symbol.
        Success{"GeneratedNamesAreDefined",
                card("", "MACRO") + card("", "GEN", "&N") + card("&N", "DC", "F'1'") + card("", "MEND") +
                    card("", "GEN", "FIELD") + card("&S", "SETC", "'FIELD'") + card("&T", "SETC", "'OTHER'") +
                    card("&D", "SETA", "D'FIELD+D'&S+D'&T") + card("", "DC", "F'&D'"),
                row("FIELD", "DC", "F'1'") + row("", "DC", "F'2'")}),
    [](const ::testing::TestParamInfo<Success>& info) { return std::string(info.param.title); });

// Holds no status and no expected source, because the test demands the same of every row: status
// 255 and an empty result.
struct Failure {
    const char* title;
    // The "A.asm:n" numbers in errors refer to the n-th card here, so the two must be changed
    // together.
    std::string source;
    std::vector<std::string> errors; // each must appear on standard error
    // Notes are still expected from a failing run: an MNOTE of severity 8 is written to standard
    // output as well as being reported as an error.
    std::string out = "";
};

void PrintTo(const Failure& c, std::ostream* os) { *os << c.title; }

// A type of its own, apart from Succeeds, since a parameterized fixture is tied to one parameter
// type.
class Fails : public ::testing::TestWithParam<Failure> {};

// Messages are looked up one by one as parts of the error text. Their order is not checked, and
// further messages do not fail the case.
TEST_P(Fails, ReportsAndFailsTheRun)
{
    const Failure& c = GetParam();
    const Result run = preprocess(c.source);
    // 255 is -1 reduced to eight bits, and the closing line checked below shows the same failure
    // as -1.
    EXPECT_EQ(run.status, 255) << run.err;
    for (const std::string& error : c.errors) {
        EXPECT_NE(run.err.find(error), std::string::npos) << "missing: " << error << "\nin: " << run.err;
    }
    EXPECT_NE(run.err.find("[TAVIXPP: FAIL(-1)] A.asm\n"), std::string::npos) << run.err;
    // One error discards the whole result, not just the failing statement:
    // MnoteSeverityEightFailsTheRun has a valid DC after the MNOTE and still expects nothing.
    EXPECT_EQ(run.asmi, "");
    EXPECT_EQ(run.out, c.out);
}

// In MnoteInANestedMacroNamesTheCallingLine, INNER fills cards 1 to 4, OUTER 5 to 8 and the DC is
// card 9. The message therefore starts with 10, the open-code call, and puts card 3, the MNOTE
// itself, in parentheses. EvaluationAndAnalysisErrorsNameTheStatement expects errors for cards 2
// and 3 in one run, so the first error must not end it. ActrExhaustedInAMacroLoopWithoutActr has
// no ACTR, so a count must apply by default. In NegativeActrIsReportedAndStopsTheNextBranch, both
// the ACTR and the later AGO are reported.
INSTANTIATE_TEST_SUITE_P(
    Conditional, Fails,
    ::testing::Values(
        Failure{"MnoteSeverityEightFailsTheRun", card("", "MNOTE", "8,'BAD THING'") + card("", "DC", "C'X'"),
                {"A.asm:1: MNOTE severity 8: BAD THING"}, "[MNOTE : 8,BAD THING]\n"},
        Failure{"MnoteInANestedMacroNamesTheCallingLine",
                card("", "MACRO") + card("", "INNER") + card("", "MNOTE", "8,'REFUSED'") + card("", "MEND") +
                    card("", "MACRO") + card("", "OUTER") + card("", "INNER") + card("", "MEND") +
                    card("", "DC", "C'X'") + card("", "OUTER"),
                {"A.asm:10: MNOTE severity 8: REFUSED (A.asm:3)"}, "[MNOTE : 8,REFUSED]\n"},
        Failure{"MnoteSeverityFromASetSymbol",
                card("&S", "SETA", "12") + card("", "MNOTE", "&S,'TWELVE'"), {"MNOTE severity 12"},
                "[MNOTE : 12,TWELVE]\n"},
        Failure{"ActrExhaustedInOpenCode",
                card("", "ACTR", "3") + card(".L", "ANOP") + card("", "AGO", ".L") + card("", "DC", "C'X'"),
                {"A.asm:3: ACTR count exhausted in open code"}},
        Failure{"ActrExhaustedInAMacroLoopWithoutActr",
                card("", "MACRO") + card("", "SPIN") + card(".L", "ANOP") + card("", "AIF", "(1).L") +
                    card("", "MEND") + card("", "SPIN") + card("", "DC", "C'X'"),
                {"A.asm:4: ACTR count exhausted in macro SPIN"}},
        Failure{"NegativeActrIsReportedAndStopsTheNextBranch",
                card("", "ACTR", "-1") + card("", "AGO", ".E") + card(".E", "DC", "C'X'"),
                {"ACTR instruction failed", "A.asm:2: ACTR count exhausted in open code"}},
        Failure{"ActrZeroStopsTheNextBranch", card("", "ACTR", "0") + card("", "AIF", "(1).E") + card(".E", "ANOP"),
                {"A.asm:2: ACTR count exhausted"}},
        Failure{"EvaluationAndAnalysisErrorsNameTheStatement",
                card("&A", "SETC", "'BAD'") + card("&B", "SETA", "&A") + card("", "AIF", "(&Z GT 1).X"),
                {"A.asm:2: Conversion fail", "A.asm:3: Analyze Failed", "A.asm:3: The variable [&Z] is not declared"}},
        Failure{"AifToAnUndefinedSequenceSymbol", card("", "AIF", "(1).NOWHERE") + card("", "DC", "C'X'"),
                {"Target sequence symbol is not defined"}},
        Failure{"SetToAMacroParameter",
                card("", "MACRO") + card("", "PARM", "&P") + card("&P", "SETC", "'NEW'") + card("", "MEND") +
                    card("", "PARM", "OLD"),
                {"A.asm:3: SET target &P is a macro parameter"}},
        Failure{"DeletedInstructionWordBecomesAMacroCall",
                card("LR", "OPSYN") + card("", "LR", "1,2"), {"TAVIXE1004", "MACRO NOT FOUND - [LR]"}}),
    [](const ::testing::TestParamInfo<Failure>& info) { return std::string(info.param.title); });

} // namespace

namespace {

// A loop that fails at every pass ends the run after a bounded number of
// messages instead of printing millions of them.
TEST(Runaway, ErrorsAtEveryPassStopThePreprocessing)
{
    // SPIN fills cards 1 to 6 and is called three times. The limit has to end the whole run: if it
    // ended just one expansion, the other two calls would go on adding messages and break the
    // bound on lines below.
    const Result run = preprocess(card("", "MACRO") + card("", "SPIN") + card(".A", "ANOP") +
                                  card("&X", "SETA", "&UNDECLARED") + card("", "AGO", ".A") + card("", "MEND") +
                                  card("", "SPIN") + card("", "SPIN") + card("", "SPIN"));
    EXPECT_EQ(run.status, 255);
    // Card 5 is the AGO that closes the loop, while the undeclared symbol stands on card 4.
    EXPECT_NE(run.err.find("A.asm:5: more than 1000 errors; preprocessing stops here"), std::string::npos);
    // Counts lines. The margin above 1000 leaves room for the stopping message, the closing line
    // and a few others, yet is too small for a second round of errors. The text shown on failure
    // is cut to 400 characters to keep the log readable.
    EXPECT_LT(std::count(run.err.begin(), run.err.end(), '\n'), 1100) << run.err.substr(0, 400);
}

} // namespace
