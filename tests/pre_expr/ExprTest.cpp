// Expression evaluation: literals, arithmetic with wrap, character
// expressions, comparisons across categories, logic, UPPER, conversions and
// variable references, each through the real statement parser.
#include <gtest/gtest.h>

#include <climits>

#include "ExprEnv.h"
#include "preprocessor/Interpreter/IPData.h"
#include "preprocessor/Interpreter/IPExprNumber.h"

using namespace tavix::preprocessor;

namespace exprtest {
namespace {

struct Case {
    const char* statement;
    const char* value;
    const char* report; // the one error record expected, or none
};

std::ostream& operator<<(std::ostream& os, const Case& c) { return os << c.statement; }

class ExprTest : public ExprEnv, public ::testing::WithParamInterface<Case> {
protected:
    void SetUp() override {
        ExprEnv::SetUp();
        // These symbols feed the tables below; each is chosen for one edge of a conversion, a
        // comparison or a subscript.
        setC("&A", "XYZ");
        setA("&N", 2);
        setA("&NEG", -1);
        setA("&MIN", INT32_MIN);
        setA("&MAX", INT32_MAX);
        setB("&BV", true);
        // Conversion to a number stops at the first character that is no digit, so this gives 12,
        // and "ABC" gives 0, both without a report. "BAD" and "B" start like a binary term but
        // have no quoted digits, so they give 0 with a report.
        setC("&T", "12AB");
        setC("&ABC", "ABC");
        setC("&BAD", "BAD");
        setC("&HX", "X'1F'");
        setC("&BN", "B'11'");
        setC("&SP", " -5");
        setC("&B1", "B");
        setC("&LOW", "c1");
        // The value itself has two quotes. They must survive insertion, since pairs are folded in
        // the literal before the substitution.
        setC("&Q2", "A''B");
        // A byte above 127: it is greater than 'A' when bytes compare as unsigned, but would be
        // negative, and so lower, as a signed char.
        setC("&HI", "\xC1");
        setC("&ONE", "1");
        setC("&ZERO", "0");
        // Declared first because setC on a new name would make a scalar. Elements 1 and 3 stay
        // unset.
        declare(DATA_DECL_C, "&L", 3);
        setC("&L", "Q", 2);
        declare(DATA_DECL_A, "&AR", 2);
        setA("&AR", 7, 2);
        param("&P", "X");
        param("&S", "(A,(B,C))");
        // The second argument is a sublist, so &SYSLIST(2,2) can reach C.
        sysList({"A", "(B,C)"});
    }
};

TEST_P(ExprTest, EvaluatesAsTheLanguageDefines) {
    const Case& c = GetParam();
    Outcome out = set(c.statement);
    EXPECT_EQ(out.value, c.value);
    if (c.report == nullptr) {
        EXPECT_TRUE(out.reports.empty()) << "unexpected: " << (out.reports.empty() ? "" : out.reports[0]);
    } else {
        ASSERT_EQ(out.reports.size(), 1u);
        EXPECT_EQ(out.reports[0], c.report);
        // A report must go to standard error as well as into the pool.
        EXPECT_NE(out.err.find(c.report), std::string::npos) << out.err;
    }
}

const Case kArithmetic[] = {
    {"&X SETA 2147483647+1", "-2147483648", nullptr},
    {"&X SETA -2147483647-1", "-2147483648", nullptr},
    {"&X SETA &MAX+&MAX", "-2", nullptr},
    {"&X SETA &MIN-1", "2147483647", nullptr},
    {"&X SETA 65536*65536", "0", nullptr},
    {"&X SETA &MAX*2", "-2", nullptr},
    {"&X SETA -&MIN", "-2147483648", nullptr},
    {"&X SETA 7/2", "3", nullptr},
    {"&X SETA -7/2", "-3", nullptr},
    {"&X SETA 7/&NEG", "-7", nullptr},
    {"&X SETA +5", "5", nullptr},
    {"&X SETA 2+3*4", "14", nullptr},
    // Division by zero gives 0; the most negative number divided by -1 wraps.
    {"&X SETA 5/0", "0", nullptr},
    {"&X SETA &MIN/0", "0", nullptr},
    {"&X SETA &MIN/&NEG", "-2147483648", nullptr},
    {"&X SETA &MIN*&NEG", "-2147483648", nullptr},
};
// Results wrap at 32 bits: &MAX+&MAX is 4294967294, which reads as -2, and 65536*65536 is exactly
// 2 to the power 32, which leaves 0. Division cuts toward zero, so -7/2 is -3. The two special
// divisors need their own handling, since in C++ both are undefined for int.
INSTANTIATE_TEST_SUITE_P(Arithmetic, ExprTest, ::testing::ValuesIn(kArithmetic));

const Case kLiterals[] = {
    {"&X SETA B'101'", "5", nullptr},
    {"&X SETA B'12'", "4", nullptr},
    {"&X SETA B'0'", "0", nullptr},
    // Binary terms of up to 31 significant digits; above that, as X'80000000'.
    {"&X SETA B'1111111111111111111111111111111'", "2147483647", nullptr},
    {"&X SETA B'0001111111111111111111111111111111'", "2147483647", nullptr},
    {"&X SETA B'11111111111111111111111111111111'", "-1", "Conversion fail"},
    {"&X SETA B''", "0", "Conversion fail"},
    {"&X SETA X'7FFFFFFF'", "2147483647", nullptr},
    {"&X SETA X'ff'", "255", nullptr},
    {"&X SETA X'12G4'", "18", nullptr},
    {"&X SETA X'80000000'", "-2147483648", "Conversion fail"},
    {"&X SETA X'123456789'", "0", "Conversion fail"},
    {"&X SETA X''", "0", "Conversion fail"},
    {"&X SETA 2147483647", "2147483647", nullptr},
    {"&X SETA 2147483648", "0", "Conversion fail"},
    {"&X SETA C'A'", "0", "Not implemented"},
    {"&X SETA G'A'", "0", "Not implemented"},
};
// Digits are not all checked: B'12' counts as 1 * 2 + 2 = 4, and X'12G4' stops at the G and gives
// hex 12, which is 18. Leading zeros do not use up the 31 binary digits. With the top bit set the
// value is kept but reported, as for X'80000000'; a ninth hex digit or a decimal above 2147483647
// gives 0 with a report.
INSTANTIATE_TEST_SUITE_P(Literals, ExprTest, ::testing::ValuesIn(kLiterals));

const Case kCharacter[] = {
    {"&X SETC 'A''B'", "A'B", nullptr},
    {"&X SETC ''''''", "''", nullptr},
    {"&X SETC ''", "", nullptr},
    {"&X SETC '&A'", "XYZ", nullptr},
    {"&X SETC 'A&A.B'", "AXYZB", nullptr},
    // Quote pairs are folded before substitution, not in the inserted value.
    {"&X SETC '&Q2'", "A''B", nullptr},
    {"&X SETC 'ABCDEF'(2,3)", "BCD", nullptr},
    {"&X SETC 'ABCDEF'(2,*)", "BCDEF", nullptr},
    {"&X SETC 'ABCDEF'(0,2)", "AB", nullptr},
    {"&X SETC 'ABCDEF'(5,9)", "EF", nullptr},
    {"&X SETC 'ABCDEF'(2,0)", "BCDEF", nullptr},
    {"&X SETC 'ABCDEF'(2,&NEG)", "BCDEF", nullptr},
    {"&X SETC 'ABC'(4,1)", "", nullptr},
    {"&X SETC 'ABC'(9,2)", "", nullptr},
    {"&X SETC 'ABC'(&MAX,&MAX)", "", nullptr},
    {"&X SETC 'ABC'(&NEG,2)", "AB", nullptr},
    {"&X SETC 'ABC'(&MIN,&MIN)", "ABC", nullptr},
    {"&X SETC ''(1,1)", "", nullptr},
    {"&X SETC (3)'AB'", "ABABAB", nullptr},
    {"&X SETC (0)'AB'", "AB", nullptr},
    {"&X SETC (&NEG)'AB'", "AB", nullptr},
    {"&X SETC (2)'ABCD'(2,2)", "BCBC", nullptr},
    {"&X SETC (&N)'ABCD'(2,*)", "BCDBCD", nullptr},
    {"&X SETC 'AB'.'CD'", "ABCD", nullptr},
    {"&X SETC '&A'.'&A'", "XYZXYZ", nullptr},
    {"&X SETC UPPER('ab&LOW')", "ABC1", nullptr},
    {"&X SETC UPPER('a-z{')", "A-Z{", nullptr},
    {"&X SETC LOWER('AB')", "", "impossible: built-in function LOWER is not supported"},
    {"&X SETC &N", "2", nullptr},
    {"&X SETC &NEG", "-1", nullptr},
    {"&X SETC &MIN", "-2147483648", nullptr},
    {"&X SETC &BV", "1", nullptr},
};
// In a substring a start below 1 counts as 1, so 'ABCDEF'(0,2) is AB; a length below 1 takes the
// rest, so (2,0) is BCDEF; a start past the end gives the empty text. A duplication factor below 1
// acts as 1. The substring is taken before the duplication: (2)'ABCD'(2,2) repeats BC and gives
// BCBC. The cases with &MAX and &MIN check that start and length do not overflow when combined.
INSTANTIATE_TEST_SUITE_P(Character, ExprTest, ::testing::ValuesIn(kCharacter));

const Case kConversions[] = {
    {"&X SETA &T", "12", nullptr},
    {"&X SETA &ABC", "0", nullptr},
    {"&X SETA &BAD", "0", "Conversion fail"},
    {"&X SETA &HX", "31", nullptr},
    {"&X SETA &BN", "3", nullptr},
    {"&X SETA &SP", "-5", nullptr},
    {"&X SETA &B1", "0", "Conversion fail"},
    {"&X SETA &BV", "1", nullptr},
    {"&X SETA '99999999999'", "0", nullptr},
    {"&X SETB ('1')", "1", nullptr},
    {"&X SETB ('0')", "0", nullptr},
    {"&X SETB (&ONE)", "1", nullptr},
    {"&X SETB (&ZERO)", "0", nullptr},
    {"&X SETB (&N)", "1", nullptr},
    {"&X SETB ('ABC')", "0", nullptr},
};
// Text too large for 32 bits, such as '99999999999', gives 0 without a report, while the numeric
// literal 2147483648 is reported. In SETB a nonzero number such as 2 counts as true, but for text
// the digits decide, so 'ABC' is false.
INSTANTIATE_TEST_SUITE_P(Conversions, ExprTest, ::testing::ValuesIn(kConversions));

const Case kComparisons[] = {
    // A shorter string is lower than a longer one, whatever its bytes.
    {"&X SETB ('B' GT 'AB')", "0", nullptr},
    {"&X SETB ('B' LT 'AB')", "1", nullptr},
    {"&X SETB ('ABD' GT 'ABC')", "1", nullptr},
    {"&X SETB ('ABC' EQ 'ABC')", "1", nullptr},
    {"&X SETB ('ABC' NE 'ABC')", "0", nullptr},
    {"&X SETB ('' LT 'A')", "1", nullptr},
    {"&X SETB ('' EQ '')", "1", nullptr},
    {"&X SETB ('&HI' GT 'A')", "1", nullptr},
    {"&X SETB ('A' LE 'A')", "1", nullptr},
    {"&X SETB ('B' GE 'A')", "1", nullptr},
    {"&X SETB ('10' GT 9)", "1", nullptr},
    {"&X SETB (9 LT '10')", "1", nullptr},
    {"&X SETB (&MIN LT &MAX)", "1", nullptr},
    {"&X SETB (&BV EQ 1)", "1", nullptr},
    {"&X SETB (&BV GT 0)", "1", nullptr},
    {"&X SETB (&BV EQ 'A')", "0", "impossible"},
    {"&X SETB ('A' EQ &BV)", "0", "impossible"},
    // A function the preprocessor lacks is reported once and gives the empty text.
    {"&X SETB (LOWER('A') EQ 1)", "0", "impossible: built-in function LOWER is not supported"},
    {"&X SETB (LOWER('A') EQ 'A')", "0", "impossible: built-in function LOWER is not supported"},
};
// Length is compared before content, so 'B' is lower than 'AB'; bytes decide between texts of
// equal length. A logical value can be compared with a number but not with text: on either side of
// the operator this is reported and gives 0.
INSTANTIATE_TEST_SUITE_P(Comparisons, ExprTest, ::testing::ValuesIn(kComparisons));

const Case kLogic[] = {
    {"&X SETB (1 AND 0)", "0", nullptr},
    {"&X SETB (1 AND 1)", "1", nullptr},
    {"&X SETB (1 OR 0)", "1", nullptr},
    {"&X SETB (0 OR 0)", "0", nullptr},
    {"&X SETB (1 XOR 1)", "0", nullptr},
    {"&X SETB (1 XOR 0)", "1", nullptr},
    {"&X SETB (NOT 0)", "1", nullptr},
    {"&X SETB (NOT &BV)", "0", nullptr},
    {"&X SETB (&N GT 1 AND '&A' EQ 'XYZ')", "1", nullptr},
};
// In the last case both comparisons are worked out before the AND: 2 GT 1 and 'XYZ' EQ 'XYZ' are
// true, so the result is 1.
INSTANTIATE_TEST_SUITE_P(Logic, ExprTest, ::testing::ValuesIn(kLogic));

const Case kVariables[] = {
    {"&X SETC &L(2)", "Q", nullptr},
    {"&X SETC &L(&N)", "Q", nullptr},
    {"&X SETC &L(3)", "", nullptr},
    {"&X SETC &L(4)", "", nullptr},
    {"&X SETC &L(0)", "", nullptr},
    {"&X SETC &L(&MIN)", "", nullptr},
    {"&X SETA &AR(2)", "7", nullptr},
    {"&X SETA &AR(5)", "0", nullptr},
    {"&X SETC &L(1,2)", "", "One dimension is allowed for variable symbol"},
    {"&X SETC &Z", "", "The variable [&Z] is not declared"},
    {"&X SETC &SYSMAC(0)", "OPEN CODE", nullptr},
    {"&X SETA &SYSNEST", "0", nullptr},
    {"&X SETC &SYSLIST(1)", "A", nullptr},
    {"&X SETC &SYSLIST(2)", "(B,C)", nullptr},
    {"&X SETC &SYSLIST(2,2)", "C", nullptr},
    {"&X SETC &SYSLIST(0)", "", nullptr},
    {"&X SETC &SYSLIST(3)", "", nullptr},
    {"&X SETC &P", "X", nullptr},
    {"&X SETC &P(1)", "X", nullptr},
    {"&X SETC &P(2)", "", nullptr},
    {"&X SETC &S", "(A,(B,C))", nullptr},
    {"&X SETC &S(2,1)", "B", nullptr},
};
// A subscript outside the array gives an empty text or 0 without a report, even for &MIN, where
// taking off 1 for the storage index must not wrap into range. A SET symbol allows one subscript
// and reports a second, while a parameter uses it to enter a sublist: &S(2,1) is B. A parameter
// that is no list acts as its own first element.
INSTANTIATE_TEST_SUITE_P(Variables, ExprTest, ::testing::ValuesIn(kVariables));

class ExprEnvTest : public ExprEnv {};

TEST_F(ExprEnvTest, LongCharacterValuesAreCutWithAReport) {
    // Uncut, the result would have 4294967294 characters, far above the limit.
    Outcome out = set("&X SETC (2147483647)'AB'");
    EXPECT_EQ(out.value.size(), MAX_CHAR_VALUE);
    // The cut is made at the end; the start of the value is kept.
    EXPECT_EQ(out.value.substr(0, 4), "ABAB");
    ASSERT_EQ(out.reports.size(), 1u);
    EXPECT_EQ(out.reports[0], "Character string exceeds maximum length; truncated to maximum");

    // Exactly at the limit, so the value itself fits, and doubling it goes over: once by
    // substitution inside the quotes, once by concatenation with a period.
    setC("&BIG", std::string(MAX_CHAR_VALUE, 'x'));
    out = set("&X SETC '&BIG&BIG'");
    EXPECT_EQ(out.value.size(), MAX_CHAR_VALUE);
    // One report belongs to this statement alone, because set() empties the pool each time.
    EXPECT_EQ(out.reports.size(), 1u);
    out = set("&X SETC '&BIG'.'&BIG'");
    EXPECT_EQ(out.value.size(), MAX_CHAR_VALUE);
    EXPECT_EQ(out.reports.size(), 1u);
}

TEST_F(ExprEnvTest, LoadVarGivesTheStorageElement) {
    DataDecl* decl = declare(DATA_DECL_A, "&V", 3);
    auto* target = static_cast<SetInstruction*>(parse("&V(2) SETA 1"));
    ASSERT_NE(target, nullptr);
    // The statement was parsed without the Analyzer, which set() would have run, so the target is
    // bound to its declaration by hand.
    target->getTarget()->setTarget(decl);
    IPExpr expr;
    Data* element = expr.loadVar(target->getTarget());
    EXPECT_EQ(expr.getType(), DATA_CAT_A);
    // The result is the stored element itself, not a copy, with subscript 2 at storage index 1.
    // That is why the 42 stored through the pointer is seen by the next statement.
    ASSERT_EQ(element, decl->loadData(1));
    Data v;
    v.AData = 42;
    element->store(v);
    EXPECT_EQ(set("&X SETA &V(2)").value, "42");

    // Out of range: an element of no storage; what is stored there is lost.
    auto* outside = static_cast<SetInstruction*>(parse("&V(4) SETA 1"));
    outside->getTarget()->setTarget(decl);
    IPExpr other;
    Data* lost = other.loadVar(outside->getTarget());
    // An assignment out of range still gets an element to store into, so the caller needs no null
    // check.
    ASSERT_NE(lost, nullptr);
    lost->store(v);
    // The last real element must be untouched, and the null below shows that the array has not
    // grown.
    EXPECT_EQ(set("&X SETA &V(3)").value, "0");
    EXPECT_EQ(decl->loadData(3), nullptr);
}

TEST_F(ExprEnvTest, UnallocatedSymbolGetsItsFrameOnFirstUse) {
    Node n("T.asm", 1, 1, 1, 1);
    // Added to the open code without IPData::interpret, which declare() would call, so the symbol
    // has no frame yet.
    auto* decl = new DataDecl(DATA_DECL_B, "&FRESH", new LitExpression(&n, LIT_TYPE_NUMERIC, "4"), nullptr);
    OpenCode->addDataDecl(decl);
    EXPECT_FALSE(decl->isAllocated());
    Outcome out = set("&X SETB (&FRESH(4))");
    EXPECT_EQ(out.value, "0");
    EXPECT_TRUE(out.reports.empty());
    EXPECT_TRUE(decl->isAllocated());
    // The frame has the full declared dimension.
    EXPECT_EQ(decl->getDimSize(), 4u);
}

TEST_F(ExprEnvTest, ParameterKeepsTheValueOfItsFrame) {
    DataDecl* decl = param("&P", "OUTER");
    EXPECT_EQ(set("&X SETC '&P'").value, "OUTER");
    // A nested call of the same macro binds a new argument, runs and returns.
    decl->setArgValue(argumentValue("INNER"));
    // Puts a second frame on top of the first one, as a nested call does.
    IPData::interpret(decl);
    EXPECT_EQ(set("&X SETC '&P'").value, "INNER");
    IPData::unload(decl);
    // The declaration still holds INNER as its argument, so OUTER can only come from the frame
    // that is on top again after unload.
    EXPECT_EQ(set("&X SETC '&P'").value, "OUTER");
}

TEST_F(ExprEnvTest, ConversionWithoutCategoryIsImpossible) {
    IPExpr expr;
    Data nothing;
    testing::internal::CaptureStderr();
    EXPECT_EQ(expr.convertA(nothing).AData, 0);
    EXPECT_EQ(expr.getType(), DATA_CAT_A);
    // A new evaluator for each conversion: convertA has just given the first one category A, so it
    // would no longer be without a category.
    IPExpr b;
    EXPECT_FALSE(b.convertB(nothing).BData);
    IPExpr c;
    EXPECT_EQ(c.convertC(nothing).CData, "");
    std::string err = testing::internal::GetCapturedStderr();
    // The exact text shows that each conversion reports once; each also gives the zero value of
    // its kind.
    EXPECT_EQ(err, "impossible\nimpossible\nimpossible\n");
}

} // namespace
} // namespace exprtest
