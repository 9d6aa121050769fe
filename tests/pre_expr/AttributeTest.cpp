// Attribute references L' I' S' T' K' N' D' O' of ordinary symbols defined by
// DC/DS statements and of variable symbols.
#include <gtest/gtest.h>

#include "ExprEnv.h"
#include "preprocessor/Interpreter/IPPCB.h"

using namespace tavix::preprocessor;

namespace exprtest {
namespace {

struct Case {
    const char* definition; // DC/DS statement registered first, or none
    // SETA or SETC also picks the conversion of the result: "O" can be seen as text only through
    // SETC.
    const char* statement;
    const char* value;
    // Null means that no report at all may be made; otherwise exactly this one is expected.
    const char* report;
};

// gtest prints a failing parameter through this operator. A null definition is replaced by an
// empty text, since a null char pointer must not be streamed.
std::ostream& operator<<(std::ostream& os, const Case& c) {
    return os << (c.definition ? c.definition : "") << " / " << c.statement;
}

// ExprEnv is a plain test fixture, so the parameter access is added by WithParamInterface rather
// than by TestWithParam.
class AttributeTest : public ExprEnv, public ::testing::WithParamInterface<Case> {
protected:
    void SetUp() override {
        // Must come first: it creates the open code to which the lines below add their symbols.
        ExprEnv::SetUp();
        param("&OMIT", "");
        param("&TWELVE", "12");
        param("&REG", "(R1)");
        // Holds the name of a symbol, so L'&NAMEH looks up HW, defined below as a halfword, and
        // gives 2. &NAMEU works the same way but leads to a name that nothing defines.
        param("&NAMEH", "HW");
        param("&NAMEU", "NOWHERE");
        param("&ABC", "ABC");
        param("&LIST3", "(A,B,C)");
        // Nine characters long, which is what K' must count; N' counts the elements instead and
        // looks into a sublist when subscripted.
        param("&NEST", "(A,(B,C))");
        setA("&ARITH", 123);
        setB("&BOOL", true);
        // Five elements, with just the third one set: N'&ARR is 3, the highest element assigned,
        // and not the dimension. &NONE has no element assigned and gives 0.
        declare(DATA_DECL_A, "&ARR", 5);
        setA("&ARR", 9, 3);
        declare(DATA_DECL_C, "&NONE", 4);
        sysList({"A", "B", "C"});
        defineSymbol("HW DS H");
    }
};

TEST_P(AttributeTest, GivesTheLanguagesValue) {
    const Case& c = GetParam();
    if (c.definition != nullptr)
        defineSymbol(c.definition);
    // set() empties the report pool before it evaluates, so reports from the definition above are
    // not counted.
    Outcome out = set(c.statement);
    EXPECT_EQ(out.value, c.value);
    if (c.report == nullptr) {
        EXPECT_TRUE(out.reports.empty()) << "unexpected: " << (out.reports.empty() ? "" : out.reports[0]);
    } else {
        // Stops the test here when there is no record, because the next line reads the first one.
        ASSERT_EQ(out.reports.size(), 1u);
        EXPECT_EQ(out.reports[0], c.report);
    }
}

// L' is the length modifier when given, else the type's implicit length.
const Case kLength[] = {
    {"A DC F'1'", "&X SETA L'A", "4", nullptr},
    {"A DS F", "&X SETA L'A", "4", nullptr},
    {"A DS 0F", "&X SETA L'A", "4", nullptr},
    {"A DS H", "&X SETA L'A", "2", nullptr},
    {"A DS D", "&X SETA L'A", "8", nullptr},
    {"A DS FD", "&X SETA L'A", "8", nullptr},
    {"A DC AD(0)", "&X SETA L'A", "8", nullptr},
    {"A DC VD(X)", "&X SETA L'A", "8", nullptr},
    {"A DS DB", "&X SETA L'A", "8", nullptr},
    {"A DS DD", "&X SETA L'A", "8", nullptr},
    {"A DS ED", "&X SETA L'A", "4", nullptr},
    {"A DS LD", "&X SETA L'A", "16", nullptr},
    {"A DS L", "&X SETA L'A", "16", nullptr},
    {"A DS E", "&X SETA L'A", "4", nullptr},
    {"A DC A(0)", "&X SETA L'A", "4", nullptr},
    {"A DC V(X)", "&X SETA L'A", "4", nullptr},
    {"A DC Y(0)", "&X SETA L'A", "2", nullptr},
    {"A DC S(0)", "&X SETA L'A", "2", nullptr},
    {"A DS CL80", "&X SETA L'A", "80", nullptr},
    {"A DC CL8'AB'", "&X SETA L'A", "8", nullptr},
    {"A DC C'HELLO'", "&X SETA L'A", "5", nullptr},
    {"A DC C'IT''S'", "&X SETA L'A", "4", nullptr},
    {"A DS C", "&X SETA L'A", "1", nullptr},
    {"A DC C''", "&X SETA L'A", "1", nullptr},
    {"A DC X'ABC'", "&X SETA L'A", "2", nullptr},
    {"A DC X'ABCD'", "&X SETA L'A", "2", nullptr},
    {"A DC B'101'", "&X SETA L'A", "1", nullptr},
    {"A DC B'111100001'", "&X SETA L'A", "2", nullptr},
    {"A DC P'123'", "&X SETA L'A", "2", nullptr},
    {"A DC P'1234'", "&X SETA L'A", "3", nullptr},
    {"A DC Z'12345'", "&X SETA L'A", "5", nullptr},
    {"A DC FL2'1'", "&X SETA L'A", "2", nullptr},
    {"A DC PL8'0'", "&X SETA L'A", "8", nullptr},
    {"A DC 3XL4'0'", "&X SETA L'A", "4", nullptr},
    {nullptr, "&X SETA L'HW", "2", nullptr},
    {"A DS 2F", "&X SETA L'A", "4", nullptr},
};
// Lengths without a modifier follow from the value. X'ABC' has three hex digits and takes 2 bytes,
// B'111100001' has nine bits and takes 2, and P'1234' has four digits plus a sign, five half
// bytes, and takes 3. A doubled quote counts once, so C'IT''S' is 4. The duplication factor does
// not count: 3XL4 is 4.
INSTANTIATE_TEST_SUITE_P(Length, AttributeTest, ::testing::ValuesIn(kLength));

// S' is the scale modifier (the decimal places of a P or Z value without one);
// I' follows from L' and S'.
const Case kScaleInteger[] = {
    {"A DC F'1'", "&X SETA S'A", "0", nullptr},
    {"A DC F'1'", "&X SETA I'A", "31", nullptr},
    {"A DC H'1'", "&X SETA I'A", "15", nullptr},
    {"A DC FS8'1'", "&X SETA S'A", "8", nullptr},
    {"A DC FS8'1'", "&X SETA I'A", "23", nullptr},
    {"A DC P'123'", "&X SETA S'A", "0", nullptr},
    {"A DC P'123'", "&X SETA I'A", "3", nullptr},
    {"A DC P'12.34'", "&X SETA S'A", "2", nullptr},
    {"A DC P'12.34'", "&X SETA I'A", "3", nullptr},
    {"A DC PL3S2'0'", "&X SETA I'A", "3", nullptr},
    {"A DC Z'12345'", "&X SETA I'A", "5", nullptr},
    {"A DC Z'123.45'", "&X SETA I'A", "3", nullptr},
    {"A DC E'1'", "&X SETA I'A", "6", nullptr},
    {"A DC D'1'", "&X SETA I'A", "14", nullptr},
    {"A DC L'1'", "&X SETA I'A", "28", nullptr},
    {"A DC ES2'1'", "&X SETA I'A", "4", nullptr},
    {"A DC C'AB'", "&X SETA I'A", "0", "impossible"},
    {"A DC C'AB'", "&X SETA S'A", "0", nullptr},
};
// Fixed point gives 8 * L' - S' - 1: FS8 is 32 - 8 - 1 = 23. Packed gives 2 * L' - S' - 1:
// P'12.34' takes 3 bytes, so 6 - 2 - 1 = 3. Zoned gives L' - S', 5 - 2 = 3 for Z'123.45'. E and D
// give 2 * (L' - 1) - S', so ES2 is 6 - 2 = 4; type L gives 2 less, 30 - 2 = 28. Character data
// has no integer attribute and is reported.
INSTANTIATE_TEST_SUITE_P(ScaleInteger, AttributeTest, ::testing::ValuesIn(kScaleInteger));

const Case kType[] = {
    {"A DC F'1'", "&X SETC T'A", "F", nullptr},
    {"A DS F", "&X SETC T'A", "G", nullptr},
    {"A DS CL80", "&X SETC T'A", "C", nullptr},
    {"A DC X'FF'", "&X SETC T'A", "X", nullptr},
    {"A DC P'1'", "&X SETC T'A", "P", nullptr},
    {"A DC D'1'", "&X SETC T'A", "D", nullptr},
    {"A DS D", "&X SETC T'A", "K", nullptr},
    {nullptr, "&X SETC T'&NAMEH", "G", nullptr},
    {nullptr, "&X SETC T'&OMIT", "O", nullptr},
    {nullptr, "&X SETC T'&TWELVE", "N", nullptr},
    {nullptr, "&X SETC T'&REG", "U", nullptr},
    {nullptr, "&X SETC T'&NAMEU", "U", nullptr},
};
// F and D give their own letter when the DC has a value, but G and K for a DS without one. For a
// parameter the text decides: empty is O, a number is N, and neither "(R1)" nor an undefined name
// is a symbol, so both are U.
INSTANTIATE_TEST_SUITE_P(Type, AttributeTest, ::testing::ValuesIn(kType));

// A symbol defined nowhere, named directly, is "O" for every attribute.
const Case kUndefined[] = {
    {nullptr, "&X SETC L'UNDEF", "O", nullptr},
    {nullptr, "&X SETC T'UNDEF", "O", nullptr},
    {nullptr, "&X SETC K'UNDEF", "O", nullptr},
    {nullptr, "&X SETC S'UNDEF", "O", nullptr},
    {nullptr, "&X SETC I'UNDEF", "O", nullptr},
    {nullptr, "&X SETC L'&OMIT", "O", nullptr},
    {nullptr, "&X SETC K'&OMIT", "O", nullptr},
    {nullptr, "&X SETA L'&NAMEU", "0", "target symbol is not defined"},
    {nullptr, "&X SETA S'&NAMEU", "0", "target symbol is not defined"},
    {nullptr, "&X SETA I'&NAMEU", "0", "target symbol is not defined"},
    {nullptr, "&X SETA L'&NAMEH", "2", nullptr},
    {nullptr, "&X SETC L'&SYSLIST(1)", "O", nullptr},
    {"B DS XL3", "&X SETA L'&SYSLIST(2)", "3", nullptr},
};
// An undefined name written directly gives "O" without a report, while one reached through &NAMEU
// gives 0 with a report. &SYSLIST(1) holds the undefined name A and still gives "O" silently;
// &SYSLIST(2) holds B, which its case defines with length 3.
INSTANTIATE_TEST_SUITE_P(Undefined, AttributeTest, ::testing::ValuesIn(kUndefined));

const Case kCountNumber[] = {
    {nullptr, "&X SETA K'&ABC", "3", nullptr},
    {nullptr, "&X SETA K'&ARITH", "3", nullptr},
    {nullptr, "&X SETA K'&BOOL", "1", nullptr},
    {nullptr, "&X SETA K'&NEST", "9", nullptr},
    {nullptr, "&X SETA N'&SYSLIST", "3", nullptr},
    {nullptr, "&X SETA N'&LIST3", "3", nullptr},
    {nullptr, "&X SETA N'&ABC", "1", nullptr},
    {nullptr, "&X SETA N'&OMIT", "0", nullptr},
    {nullptr, "&X SETA N'&NEST(2)", "2", nullptr},
    {nullptr, "&X SETA N'&NEST(1)", "1", nullptr},
    {nullptr, "&X SETA N'&NEST(7)", "0", nullptr},
    {nullptr, "&X SETA N'&ARR", "3", nullptr},
    {nullptr, "&X SETA N'&ARR(1)", "3", nullptr},
    {nullptr, "&X SETA N'&NONE", "0", nullptr},
    {nullptr, "&X SETA N'&ARITH", "1", nullptr},
};
// K' of an arithmetic symbol counts the characters of its decimal text, 3 for 123. N'&NEST(2)
// counts the sublist (B,C), a subscript past the list gives 0, and for the SET array the subscript
// makes no difference: &ARR(1) gives 3 like &ARR.
INSTANTIATE_TEST_SUITE_P(CountNumber, AttributeTest, ::testing::ValuesIn(kCountNumber));

class AttributeEnvTest : public ExprEnv {};

// D' asks the symbol table kept in the IPPCB, so the test adds the name there and not with
// defineSymbol.
TEST_F(AttributeEnvTest, DefinedFollowsTheNameFieldCount) {
    IPPCB* pcb = IPPCB::getPCB();
    param("&NAMEX", "X");
    EXPECT_EQ(set("&X SETA D'X").value, "0");
    EXPECT_EQ(set("&X SETA D'&NAMEX").value, "0");
    pcb->testAndAddOrdinarySymbol("X");
    EXPECT_EQ(set("&X SETA D'X").value, "1");
    // A variable symbol names the symbol whose definition is asked.
    EXPECT_EQ(set("&X SETA D'&NAMEX").value, "1");
    EXPECT_EQ(set("&X SETA D'&OMITTED").reports.size(), 1u); // undeclared
    // Asking whether a symbol is defined is no error when it is not, so there is a plain 0 and no
    // report.
    Outcome out = set("&X SETA D'Y");
    EXPECT_EQ(out.value, "0");
    EXPECT_TRUE(out.reports.empty());
}

TEST_F(AttributeEnvTest, OperationCodeAttributeIsNotImplemented) {
    defineSymbol("A DC F'1'");
    Outcome out = set("&X SETC O'A");
    // No category: the SETC conversion reports as well.
    ASSERT_EQ(out.reports.size(), 2u);
    // The order is fixed because set() evaluates first and converts afterwards.
    EXPECT_EQ(out.reports[0], "Not Implemented");
    EXPECT_EQ(out.reports[1], "impossible");
    EXPECT_EQ(out.category, DATA_CAT_NONE);
}

TEST_F(AttributeEnvTest, LaterDefinitionOfANameReplacesTheEarlier) {
    defineSymbol("A DC F'1'");
    defineSymbol("A DC CL7' '");
    // Length and type must both come from the second statement; a leftover of the first would show
    // as 4 or F.
    EXPECT_EQ(set("&X SETA L'A").value, "7");
    EXPECT_EQ(set("&X SETC T'A").value, "C");
}

TEST_F(AttributeEnvTest, AttributeOfAnUndeclaredVariableIsReported) {
    // Its value is read first: the report, then the empty text gives "O".
    for (const char* statement : {"&X SETC N'&UNDECLARED", "&X SETC K'&UNDECLARED", "&X SETC T'&UNDECLARED"}) {
        Outcome out = set(statement);
        EXPECT_EQ(out.value, "O") << statement;
        // A single record shows that neither the attribute nor the conversion to text adds a
        // report of its own.
        ASSERT_EQ(out.reports.size(), 1u) << statement;
        EXPECT_EQ(out.reports[0], "The variable [&UNDECLARED] is not declared");
    }
}

} // namespace
} // namespace exprtest
