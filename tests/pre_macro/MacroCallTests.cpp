// Macro calls: operands bound to positional and keyword parameters, the
// name field, &SYSLIST, &SYSNDX, recursion, inner definitions, library
// members and the scope search.
#include <gtest/gtest.h>

#include "MacroRun.h"

using namespace macrotest;

namespace {

// Checks how a macro call finds its definition and how its operands reach the parameters. This
// helper builds a definition as text from a prototype, its operands and a body; the constants
// below are such definitions, and a deck is one or more of them followed by calls. The table
// expects success with exact output, and separate tests cover failed lookups, a call that does not
// parse and a built-in macro. Definitions may come from the deck, from the body of another macro
// or from the library, and the cases fix which of them is preferred.
std::string macro(const std::string& prototype, const std::string& operands, const std::string& body)
{
    // The first space splits the prototype into name field and operation, so "&N M1" gives &N and
    // M1, while " M2" gives an empty name. The space is required: without one, npos + 1 wraps to 0
    // and the whole text would land in both fields.
    return card("", "MACRO") + card(prototype.substr(0, prototype.find(' ')), prototype.substr(prototype.find(' ') + 1),
                                    operands) +
           body + card("", "MEND");
}

// &N M1 &A,&B,&K=DEF with one DC statement showing the three values.
const std::string M1 = macro("&N M1", "&A,&B,&K=DEF", card("&N", "DC", "C'&A/&B/&K'"));
// Keyword parameter between two positional ones.
const std::string M2 = macro(" M2", "&A,&K=1,&B", card("", "DC", "C'&A/&K/&B'"));
// &SYSLIST(2,2) is the second item of the second operand, and N'&SYSLIST is the number of
// operands. For A,(B,C,D),E that gives C and 3, and &P(3) is empty because A is no sublist. For
// (P,Q,R) the count is 1 and &P(3) is R.
const std::string LISTS =
    macro(" LISTS", "&P",
          card("", "DC", "C'&SYSLIST(1)/&SYSLIST(2)/&SYSLIST(2,2)/&P(3)'") + card("&C", "SETA", "N'&SYSLIST") +
              card("", "DC", "F'&C'"));
const std::string NDX = macro(" NDX", "", card("", "DC", "C'&SYSNDX'"));
// Each level prints its own parameter and name field after the inner call.
const std::string REC =
    macro("&L REC", "&N",
          card("", "AIF", "(&N EQ 0).E") + card("&M", "SETA", "&N-1") + card("I&M", "REC", "&M") +
              card("&L", "DC", "C'&N/&M'") + card(".E", "ANOP"));
// The definition of INNER is part of the body of OUTER. One case calls INNER from open code
// without ever calling OUTER, so it must be found without an expansion of OUTER.
const std::string OUTER = macro(" OUTER", "&X", card("", "MACRO") + card("", "INNER", "&Y") +
                                                   card("", "DC", "C'INNER &Y'") + card("", "MEND") +
                                                   card("", "INNER", "&X"));

// Has no status field, as the rows all expect success; calls that fail have tests of their own
// below.
struct Case {
    const char* title;
    std::string source;
    std::string asmi;
};

void PrintTo(const Case& c, std::ostream* os) { *os << c.title; }

class Call : public ::testing::TestWithParam<Case> {};

// No member is called OTHER: that macro becomes known when the call of TWODEF reads the member
// holding both, so the order of the two calls in that case matters. ONSRC exists to be passed over
// in favour of a definition in the deck, and its text differs so that the result tells which one
// ran.
const Library library = {
    {"LIBMAC", macro(" LIBMAC", "&V", card("", "DC", "C'LIB &V'"))},
    {"TWODEF.mac", macro(" TWODEF", "", card("", "DC", "C'TWODEF'")) + macro(" OTHER", "", card("", "DC", "C'OTHER'"))},
    {"ONSRC.mac", macro(" ONSRC", "", card("", "DC", "C'FROM LIBRARY'"))},
};

// Comparing the complete error text means that a warning during a call also fails the case.
TEST_P(Call, ExpandsTheDefinition)
{
    const Case& c = GetParam();
    const Result run = preprocess(c.source, library);
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.err, "[TAVIXPP: SUCC(0)] A.asm\n");
    EXPECT_EQ(run.asmi, c.asmi);
}

INSTANTIATE_TEST_SUITE_P(
    Macros, Call,
    ::testing::Values(
        Case{"PositionalKeywordAndName", M1 + card("LBL", "M1", "X,Y,K=Z"), row("LBL", "DC", "C'X/Y/Z'")},
        Case{"DefaultsAndMissingOperands", M1 + card("", "M1") + card("", "M1", ",B"),
             row("", "DC", "C'//DEF'") + row("", "DC", "C'/B/DEF'")},
        Case{"KeywordBeforePositionalsInTheCall", M1 + card("", "M1", "K=Q,X,Y"), row("", "DC", "C'X/Y/Q'")},
        Case{"LastOfARepeatedKeywordWins", M1 + card("", "M1", "K=1,K=2"), row("", "DC", "C'//2'")},
        Case{"KeywordNamingAPositionalParameterIsIgnored", M1 + card("", "M1", "A=1,X"),
             row("", "DC", "C'X//DEF'")},
        Case{"PositionalsPassOverAKeywordParameter", M2 + card("", "M2", "X,Y"), row("", "DC", "C'X/1/Y'")},
        Case{"SublistsAndSyslist", LISTS + card("", "LISTS", "A,(B,C,D),E"),
             row("", "DC", "C'A/(B,C,D)/C/'") + row("", "DC", "F'3'")},
        Case{"SublistParameterItems", LISTS + card("", "LISTS", "(P,Q,R)"),
             row("", "DC", "C'(P,Q,R)///R'") + row("", "DC", "F'1'")},
        Case{"SysndxCountsExpansions", NDX + card("", "NDX") + card("", "NDX"),
             row("", "DC", "C'0001'") + row("", "DC", "C'0002'")},
        Case{"RecursionKeepsEachLevelsValues", REC + card("TOP", "REC", "2"),
             row("I1", "DC", "C'1/0'") + row("TOP", "DC", "C'2/1'")},
        Case{"InnerDefinitionCalledFromItsMacro", OUTER + card("", "OUTER", "Z"), row("", "DC", "C'INNER Z'")},
        Case{"InnerDefinitionCalledFromOpenCode", OUTER + card("", "INNER", "W"), row("", "DC", "C'INNER W'")},
        Case{"LibraryMember", card("", "LIBMAC", "1") + card("", "LIBMAC", "2"),
             row("", "DC", "C'LIB 1'") + row("", "DC", "C'LIB 2'")},
        Case{"LibraryMemberDefiningTwoMacros", card("", "TWODEF") + card("", "OTHER"),
             row("", "DC", "C'TWODEF'") + row("", "DC", "C'OTHER'")},
        Case{"SourceDefinitionBeforeTheLibrary",
             macro(" ONSRC", "", card("", "DC", "C'FROM SOURCE'")) + card("", "ONSRC"),
             row("", "DC", "C'FROM SOURCE'")},
        Case{"MacroCallingAMacro",
             macro(" INN", "&Q", card("", "DC", "C'&Q &SYSNEST &SYSMAC(1)'")) +
                 macro(" OUT", "&P", card("", "INN", "&P.2")) + card("", "OUT", "V"),
             row("", "DC", "C'V2 2 OUT'")},
        Case{"DeletedInstructionWordCallsTheMacroOfThatName",
             macro(" LR", "&A,&B", card("", "DC", "C'&A&B'")) + card("", "LR", "1,2") + card("LR", "OPSYN") +
                 card("", "LR", "1,2"),
             row("", "LR", "1,2") + row("", "DC", "C'12'")},
        Case{"MacroTakesThePlaceOfAnInstructionGivenASynonym",
             macro(" LR", "&A,&B", card("", "DC", "C'&A&B'")) + card("OLDLR", "OPSYN", "LR") +
                 card("", "LR", "1,2") + card("", "OLDLR", "3,4"),
             row("", "DC", "C'12'") + row("", "LR", "3,4")},
        Case{"CallWithRemark", M1 + card("", "M1", "X,Y   a remark, with commas"), row("", "DC", "C'X/Y/DEF'")}),
    [](const ::testing::TestParamInfo<Case>& info) { return std::string(info.param.title); });

TEST(CallScope, DefinitionThreeLevelsDownIsNotFoundFromOpenCode)
{
    // Each macro() adds MACRO, prototype and MEND around its body, so the three nested definitions
    // fill cards 1 to 10 and the call is card 11. This is the counterpart of
    // InnerDefinitionCalledFromOpenCode, where a definition just one level inside another is
    // found.
    const std::string source = macro(" LVL1", "", macro(" LVL2", "", macro(" LVL3", "", card("", "DC", "C'3'")))) +
                               card("", "LVL3") + card("", "DC", "C'AFTER'");
    const Result run = preprocess(source);
    EXPECT_EQ(run.status, 255);
    EXPECT_NE(run.err.find("A.asm:11: CANNOT FIND the MACRO LVL3"), std::string::npos) << run.err;
}

TEST(CallText, ThatDoesNotParseNamesTheStatement)
{
    // The sublist is left open. M1 fills four cards, which makes the call card 5, and the message
    // must repeat the call as well as its line.
    const Result run = preprocess(M1 + card("", "M1", "(A,B") + card("", "DC", "C'Z'"));
    EXPECT_EQ(run.status, 255);
    EXPECT_NE(run.err.find("A.asm:5: macro call does not parse:  M1 (A,B"), std::string::npos) << run.err;
}

TEST(CallMissing, StatementStaysAndTheRunFails)
{
    // No library is passed and the deck defines no macros, so the lookup has nowhere left to
    // succeed.
    const Result run = preprocess(card("", "NOSUCHM", "1,2"));
    EXPECT_EQ(run.status, 255);
    EXPECT_NE(run.err.find("TAVIXE1004 [E] MACRO NOT FOUND - [NOSUCHM]"), std::string::npos) << run.err;
}

TEST(CallBuiltIn, TakesPrecedenceOverASourceMacroOfTheSameName)
{
    // The source macro would generate C'SOURCE'. Because the result is compared as a whole, its
    // absence is checked too, along with the call's name field LVL being placed on the generated
    // DS.
    const Result run = preprocess(card("", "MACRO") + card("", "SPLEVEL") + card("", "DC", "C'SOURCE'") +
                                  card("", "MEND") + card("LVL", "SPLEVEL") + card("", "END"));
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.asmi, row("LVL", "DS", "0X") + row("", "END", ""));
}

} // namespace
