// Substitution of variable symbols in statement texts.
#include <gtest/gtest.h>

#include "ExprEnv.h"
#include "preprocessor/Interpreter/IPPCB.h"
#include "preprocessor/Interpreter/IPSubstitute.h"

using namespace tavix::preprocessor;

namespace exprtest {
namespace {

// Checks the substitution of variable symbols through a table of texts, each run by two
// parameterized tests: one compares value and report with the table, the other substitutes the
// text twice and compares the passes. SubstituteTest first enters the symbols that the table
// refers to, so a changed value there changes the expected texts. The scope tests at the end work
// on symbols of their own and switch the current macro in the shared IPPCB.
struct Case {
    const char* text;
    const char* value;
    // Null demands that nothing is reported; otherwise this must equal the last report.
    const char* report;
};

// Lets GoogleTest name a failing case by its text; it must stay in the namespace of Case to be
// found.
std::ostream& operator<<(std::ostream& os, const Case& c) { return os << c.text; }

class SubstituteTest : public ExprEnv, public ::testing::WithParamInterface<Case> {
protected:
    void SetUp() override {
        ExprEnv::SetUp();
        setC("&A", "XYZ");
        setA("&N", 2);
        setA("&NEG", -5);
        setB("&BV", true);
        // Element 1 stays unset. With &N=2, &L(&N) reads Q and &L(&N+1) reads R; reading past the
        // declared size, as &L(9) does, gives an empty string.
        declare(DATA_DECL_C, "&L", 3);
        setC("&L", "Q", 2);
        setC("&L", "R", 3);
        // Never assigned, so the table sees the default 0, even for &AL(5) beyond the two
        // elements.
        declare(DATA_DECL_A, "&AL", 2);
        setC("&AMP", "&A&&B");
        setC("&SUB", "&A");
        param("&P", "(A,B)");
        param("&E", "");
        sysList({"ONE", "(T1,T2)"});
    }
};

TEST_P(SubstituteTest, ReplacesEveryReference) {
    const Case& c = GetParam();
    Outcome out = substitute(c.text);
    EXPECT_EQ(out.value, c.value);
    if (c.report == nullptr) {
        EXPECT_TRUE(out.reports.empty()) << "unexpected: " << (out.reports.empty() ? "" : out.reports[0]);
    } else {
        ASSERT_FALSE(out.reports.empty());
        EXPECT_EQ(out.reports.back(), c.report);
    }
}

// One dot after a symbol ends it and is dropped, so &A..B keeps the second dot and gives XYZ.B.
// Ampersands pair from the left: in A&&&A the first two become one and the third starts &A, giving
// A&XYZ. An unclosed subscript keeps its whole text, including the &A inside it.
const Case kCases[] = {
    {"A&A.B", "AXYZB", nullptr},
    {"&A..B", "XYZ.B", nullptr},
    {"&A&A", "XYZXYZ", nullptr},
    {"'&A'", "'XYZ'", nullptr},
    {"&A.", "XYZ", nullptr},
    {"&A,&N", "XYZ,2", nullptr},
    {"A&&B", "A&B", nullptr},
    {"A&&&A", "A&XYZ", nullptr},
    {"&&A", "&A", nullptr},
    {"&&", "&", nullptr},
    {"&L(&N)", "Q", nullptr},
    {"&L(&N+1)", "R", nullptr},
    {"&L(2),X", "Q,X", nullptr},
    {"(&L(2))", "(Q)", nullptr},
    {"&AL(5)", "0", nullptr},
    {"&L(9)", "", nullptr},
    {"&NEG", "-5", nullptr},
    {"&BV", "1", nullptr},
    {"&P", "(A,B)", nullptr},
    {"&P(2)", "B", nullptr},
    {"&P(3)", "", nullptr},
    {"X&E.Y", "XY", nullptr},
    {"&SYSLIST(2,1)", "T1", nullptr},
    {"&SYSLIST(2)", "(T1,T2)", nullptr},
    // Inserted values are not scanned again.
    {"&AMP", "&A&&B", nullptr},
    {"&SUB.&A", "&AXYZ", nullptr},
    {"NO AMPERSAND", "NO AMPERSAND", nullptr},
    {"", "", nullptr},
    {"LR 1,&N REMARK &A", "LR 1,2 REMARK XYZ", nullptr},
    {"&Z", "", "The variable [&Z] is not declared"},
    {"&L(1,2)", "", "One dimension is allowed for variable symbol"},
    // An invalid reference stays as written; the rest is still substituted.
    {"A& B&A", "A& BXYZ", "the symbol is invalid"},
    {"X&", "X&", "the symbol is invalid"},
    {"&L(2&A", "&L(2&A", "the symbol is invalid"},
};
INSTANTIATE_TEST_SUITE_P(Texts, SubstituteTest, ::testing::ValuesIn(kCases));

TEST_P(SubstituteTest, GivesTheSameResultAgain) {
    // A reference parsed once is reused: the second pass must not differ.
    const Case& c = GetParam();
    Outcome first = substitute(c.text);
    Outcome second = substitute(c.text);
    EXPECT_EQ(first.value, second.value);
    // Only the number of reports is compared here; their wording is checked by the test above.
    EXPECT_EQ(first.reports.size(), second.reports.size());
}

class SubstituteScopeTest : public ExprEnv {};

TEST_F(SubstituteScopeTest, ReferenceIsBoundInTheCurrentScope) {
    setC("&ONLYOPEN", "OPEN");
    EXPECT_EQ(substitute("&ONLYOPEN").value, "OPEN");
    // Inside a macro that does not declare it, the open code's symbol is not seen.
    auto* macro = new Macro("M");
    IPPCB::getPCB()->setCurrentMacro(macro);
    // The text is the same as in the first call, so a reference kept from there must still look up
    // its symbol in the macro that is current now.
    Outcome out = substitute("&ONLYOPEN");
    EXPECT_EQ(out.value, "");
    ASSERT_EQ(out.reports.size(), 1u);
    EXPECT_EQ(out.reports[0], "The variable [&ONLYOPEN] is not declared");
    IPPCB::getPCB()->setCurrentMacro(OpenCode);
    EXPECT_EQ(substitute("&ONLYOPEN").value, "OPEN");
}

TEST_F(SubstituteScopeTest, ManyPassesStayFast) {
    setA("&I", 0);
    declare(DATA_DECL_C, "&V", 10);
    for (int i = 1; i <= 10; ++i) setC("&V", "V" + std::to_string(i), i);
    std::string expected;
    for (int pass = 0; pass < 20000; ++pass) {
        std::string text = "         MVC   &V(&I+1),=C'&I'";
        std::string out = IPSubstitute().interpret(text);
        if (pass == 0) expected = out;
        // Stops at the first differing pass instead of reporting thousands of failures.
        ASSERT_EQ(out, expected);
    }
    EXPECT_EQ(expected, "         MVC   V1,=C'0'");
}

} // namespace
} // namespace exprtest
