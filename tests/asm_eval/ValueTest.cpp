// Values of operand expressions: terms, operators, relocation, absolute and relative use.
#include <cstdint>
#include <limits>
#include <string>

#include "EvalHarness.h"
#include "assembler/AST/NodePool.h"
#include "assembler/AST/SimpleExpression.h"
#include "assembler/AST/Token.h"

using namespace tavix::assembler;

namespace tavix::test {
namespace {

constexpr int64_t int64Max = std::numeric_limits<int64_t>::max();
constexpr int64_t int64Min = std::numeric_limits<int64_t>::min();

// A at 100 and B at 140 in the control section S, D at 8 in the dummy section O; the
// expression under test is the second operand of the statement on line 7, at 200 in S.
std::string programWith(const std::string& expression)
{
    return "S        CSECT\n"
           "A        DS    F\n"
           "B        DS    F\n"
           "O        DSECT\n"
           "D        DS    F\n"
           "S        CSECT\n"
           "         LA    1," +
           expression + "\n";
}

constexpr unsigned exprLine = 7;

class ValueTest : public EvalTest {
protected:
    void parseWith(const std::string& expression)
    {
        // Parsing comes first because the locations are stored on the statements of the new
        // module.
        parse(programWith(expression));
        place("A", 100);
        place("B", 140);
        place("D", 8);
        onLine(exprLine)->setLocationCounter(200);
    }
    Expression* expr() { return operandExpr(exprLine, 1); }
};

struct RelocCase {
    const char* expression;
    int64_t value;
    int relocCnt;
    // Compared only when the flag is 0 or 1; for other flags the entry has no effect.
    const char* section;
    Lines diagnostics;
    // What the evaluator writes to standard output, apart from the diagnostics of the error
    // handler.
    const char* printed;
};

TEST_F(ValueTest, RelocatableEvaluationAtTheStatement)
{
    const std::string invalid = "line 7: TAVIXE2008 [S] INVALID ARITHMETIC EVALUATION BETWEEN ADDRESS. ";
    // Addition and subtraction carry the counts along: *-A is 200-100 = 100 with 1-1 = 0 for S.
    // Multiplication and division give an absolute result, so 2*A is 200 with no section. An
    // invalid combination still returns its value, as A+B does with 240. An unknown symbol counts
    // as an absolute 0 and leaves A+UNDEF at 100, relocatable in S.
    const RelocCase cases[] = {
        {"A+4", 104, 1, "S", {}, ""},
        {"B-A", 40, 0, "", {}, ""},
        {"A+B", 240, 2, "S", {invalid}, "S: 2\n"},
        {"-A", -100, -1, "", {invalid}, "S: -1\n"},
        {"2*A", 200, 0, "", {}, ""},
        {"A/2", 50, 0, "", {}, ""},
        {"+A", 100, 1, "S", {}, ""},
        {"A-D", 92, -1, "S", {invalid}, "O: -1\n"},
        {"D", 8, 1, "O", {}, ""},
        {"D-D+A", 100, 1, "S", {}, ""},
        {"A+D", 108, 2, "S", {invalid}, "O: 1\nS: 1\n"},
        {"*", 200, 1, "S", {}, ""},
        {"*-A", 100, 0, "", {}, ""},
        {"B-A+*", 240, 1, "S", {}, ""},
        {"(B-A)*(B-A)", 1600, 0, "", {}, ""},
        {"UNDEF", 0, 0, "", {"line 7: TAVIXE2005 [E] SYMBOL NOT FOUND. UNDEF"}, ""},
        {"A+UNDEF", 100, 1, "S", {"line 7: TAVIXE2005 [E] SYMBOL NOT FOUND. UNDEF"}, ""},
        {"L'A", 4, 0, "", {}, ""},
        {"A+L'B", 104, 1, "S", {}, ""},
    };
    for (const RelocCase& c : cases) {
        SCOPED_TRACE(c.expression);
        parseWith(c.expression);
        int8_t relocCnt = 99;
        std::string section = "?";
        int64_t value = 0;
        const std::string printed =
            stdoutOf([&] { value = evaluator->evalRelocExprToInt(expr(), relocCnt, section, onLine(exprLine)); });
        EXPECT_EQ(value, c.value);
        EXPECT_EQ(relocCnt, c.relocCnt);
        if (relocCnt == 0 || relocCnt == 1) {
            EXPECT_EQ(section, c.section);
        }
        EXPECT_EQ(newDiagnostics(), c.diagnostics);
        EXPECT_EQ(printed, c.printed);
    }
}

struct TermCase {
    const char* expression;
    int64_t value;
};

// Character terms use the ASCII codes, so C'AB' is X'4142', and a doubled quote stands for one,
// X'27'. Of nine characters the last eight remain and the leading A is lost. Hexadecimal and
// decimal terms that are too large stop at the largest int64_t value instead, and X'FFFFFFFF'
// stays positive.
TEST_F(ValueTest, SelfDefiningTermsAndArithmeticAreAbsolute)
{
    // Unlike large terms, arithmetic wraps: the largest value plus 1 gives the smallest, and 2^32
    // times 2^32 gives 0. Division cuts toward zero, so -7/2 is -3, and dividing by zero gives 0
    // without a message. The smallest value divided by -1 stays the smallest, a case that plain
    // int64_t division cannot represent.
    const TermCase cases[] = {
        {"0", 0},
        {"4095", 4095},
        {"C'AB'", 0x4142},
        {"C'A'", 65},
        {"C' '", 32},
        {"C'A''B'", 0x412742},
        {"C'ABCDEFGHI'", 0x4243444546474849},
        {"X'FF'", 255},
        {"X'ff'", 255},
        {"X'7FFFFFFF'", 0x7FFFFFFF},
        {"X'FFFFFFFF'", 0xFFFFFFFF},
        {"X'7FFFFFFFFFFFFFFF'", int64Max},
        {"X'FFFFFFFFFFFFFFFFFF'", int64Max},
        {"B'101'", 5},
        {"B'0'", 0},
        {"99999999999999999999", int64Max},
        {"9223372036854775807", int64Max},
        {"10/0", 0},
        {"0/0", 0},
        {"7/2", 3},
        {"-7/2", -3},
        {"7/-2", -3},
        {"-7/-2", 3},
        {"2+3*4", 14},
        {"(2+3)*4", 20},
        {"10-2-3", 5},
        {"-(-5)", 5},
        {"X'7FFFFFFFFFFFFFFF'+1", int64Min},
        {"-9223372036854775807-1", int64Min},
        {"(-9223372036854775807-1)/-1", int64Min},
        {"-(-9223372036854775807-1)", int64Min},
        {"(-9223372036854775807-1)-1", int64Max},
        {"X'100000000'*X'100000000'", 0},
        {"3037000500*3037000500", static_cast<int64_t>(UINT64_C(3037000500) * UINT64_C(3037000500))},
    };
    for (const TermCase& c : cases) {
        SCOPED_TRACE(c.expression);
        parseWith(c.expression);
        // Both ways of evaluating must agree on the value, since none of these expressions
        // contains an address.
        EXPECT_EQ(evaluator->evalAbsoluteExprToInt64(expr(), 0), c.value);
        int8_t relocCnt = 99;
        std::string section = "?";
        EXPECT_EQ(evaluator->evalRelocExprToInt(expr(), relocCnt, section, onLine(exprLine)), c.value);
        EXPECT_EQ(relocCnt, 0);
        EXPECT_EQ(section, "");
        EXPECT_EQ(newDiagnostics(), Lines{});
    }
}

struct AbsoluteCase {
    const char* expression;
    int64_t value;
    Lines diagnostics;
    const char* printed;
};

TEST_F(ValueTest, AbsoluteEvaluationRefusesAddresses)
{
    const std::string invalid = "line 7: TAVIXE2002 [E] OPERAND HAVE INVALID EXPRESSION. ";
    // A single address has the valid count 1, so it is refused without printing anything, whereas
    // A+B also prints its count of 2. Each refusal returns 0. 2*A-2*A passes because the products
    // are already absolute.
    const AbsoluteCase cases[] = {
        {"B-A", 40, {}, ""},
        {"A", 0, {invalid}, ""},
        {"*", 0, {invalid}, ""},
        {"*-*", 0, {}, ""},
        {"A+B", 0, {invalid}, "S: 2\n"},
        {"D-A", 0, {invalid}, "S: -1\n"},
        {"2*A-2*A", 0, {}, ""},
        {"L'B", 4, {}, ""},
    };
    for (const AbsoluteCase& c : cases) {
        SCOPED_TRACE(c.expression);
        parseWith(c.expression);
        // Starts at -1 because 0 is the result expected of a refusal.
        int64_t value = -1;
        const std::string printed = stdoutOf([&] { value = evaluator->evalAbsoluteExprToInt64(expr(), 500); });
        EXPECT_EQ(value, c.value);
        EXPECT_EQ(newDiagnostics(), c.diagnostics);
        EXPECT_EQ(printed, c.printed);
    }
}

TEST_F(ValueTest, UnsignedAbsoluteValuesStayWithin0To256)
{
    const std::string over = "line 7: TAVIXE2014 [S] OPERAND LENGTH IS OVER 256. ";
    // Both ends of the range are allowed. Values outside it are not cut to 256 but become 0 with a
    // message of severity S; evalOperandSize reports the same number with severity E and keeps the
    // value.
    const struct {
        const char* expression;
        uint64_t value;
        Lines diagnostics;
    } cases[] = {
        {"0", 0, {}},
        {"256", 256, {}},
        {"255+1", 256, {}},
        {"257", 0, {over}},
        {"-1", 0, {over}},
        {"X'7FFFFFFFFFFFFFFF'", 0, {over}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.expression);
        parseWith(c.expression);
        EXPECT_EQ(evaluator->evalAbsoluteExprToUInt64(expr(), 0), c.value);
        EXPECT_EQ(newDiagnostics(), c.diagnostics);
    }
}

TEST_F(ValueTest, LocationCounterIsTheStatementsOwnLocation)
{
    parseWith("*+6");
    int8_t relocCnt = 0;
    std::string section;
    // The statement lies at 200, so "*+6" is 206 and belongs to its section S.
    EXPECT_EQ(evaluator->evalRelocExprToInt(expr(), relocCnt, section, onLine(exprLine)), 206);
    EXPECT_EQ(relocCnt, 1);
    EXPECT_EQ(section, "S");
    // Without a statement, "*" is the location passed.
    EXPECT_EQ(evaluator->evalAbsoluteExprToInt64(operandExpr(exprLine, 1), 1000), 0);
    // A location counter is an address whatever number is passed for it, so the absolute
    // evaluation gives 0 and not 1006.
    EXPECT_EQ(newDiagnostics(), Lines{"line 7: TAVIXE2002 [E] OPERAND HAVE INVALID EXPRESSION. "});
}

TEST_F(ValueTest, QualifiedOperandsEvaluateTheirExpression)
{
    parse("S        CSECT\n"
          "A        DS    F\n"
          "B        DS    F\n"
          "         LA    1,S.B+2\n");
    place("B", 36);
    int8_t relocCnt = 0;
    std::string section;
    // The qualifier adds neither value nor count: S.B+2 is 36+2 = 38 with the single count of B.
    EXPECT_EQ(evaluator->evalRelocExprToInt(operandExpr(4, 1), relocCnt, section, onLine(4)), 38);
    EXPECT_EQ(relocCnt, 1);
    EXPECT_EQ(section, "S");
    EXPECT_EQ(newDiagnostics(), Lines{});
}

TEST_F(ValueTest, RelativeDistancesAreHalfwordsFromTheStatement)
{
    const std::string odd = "line 7: TAVIXE2010 [S] INVALID RELATIVE ADDRESS FOUND. IT MUST BE EVEN VALUE. ";
    // The statement lies at 200, so A+108 is (208-200)/2 = 4 and D is (8-200)/2 = -96. Odd
    // distances are reported but still returned, cut toward zero: 7 bytes give 3 and -7 bytes give
    // -3. An absolute value is halved without subtracting the location.
    const struct {
        const char* expression;
        int64_t distance;
        int relocCnt;
        Lines diagnostics;
    } cases[] = {
        {"A+108", 4, 1, {}},   // 8 bytes ahead
        {"A+107", 3, 1, {odd}}, // 7 bytes ahead
        {"A+93", -3, 1, {odd}}, // 7 bytes behind
        {"A+100", 0, 1, {}},
        {"A", -50, 1, {}},
        {"8", 4, 0, {}},        // absolute: a byte distance
        {"7", 3, 0, {odd}},
        {"-8", -4, 0, {}},
        {"D", -96, 1, {}},      // sections are not compared
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.expression);
        parseWith(c.expression);
        int8_t relocCnt = 99;
        std::string section;
        EXPECT_EQ(evaluator->evalRelativeExprToInt(expr(), relocCnt, section, onLine(exprLine)), c.distance);
        EXPECT_EQ(relocCnt, c.relocCnt);
        EXPECT_EQ(newDiagnostics(), c.diagnostics);
    }
}

TEST_F(ValueTest, RelativeDistanceOfAnInvalidCombinationIsNotTakenFromTheStatement)
{
    parseWith("A+B");
    int8_t relocCnt = 0;
    std::string section;
    int64_t distance = 0;
    const std::string printed = stdoutOf(
        [&] { distance = evaluator->evalRelativeExprToInt(expr(), relocCnt, section, onLine(exprLine)); });
    // A+B is 240 with a count of 2. The location is subtracted only for a count of 1, so the
    // result is 240/2 = 120 and not (240-200)/2 = 20.
    EXPECT_EQ(distance, 120);
    EXPECT_EQ(relocCnt, 2);
    EXPECT_EQ(printed, "S: 2\n");
    EXPECT_EQ(newDiagnostics(), Lines{"line 7: TAVIXE2008 [S] INVALID ARITHMETIC EVALUATION BETWEEN ADDRESS. "});
}

TEST_F(ValueTest, UnsupportedTermsAreInvalid)
{
    const std::string invalid = "line 7: TAVIXE2002 [E] OPERAND HAVE INVALID EXPRESSION. ";
    parseWith("G'AB'+4");
    int8_t relocCnt = 99;
    std::string section;
    // The graphic term is reported and counts as 0, so the sum goes on and gives 4.
    EXPECT_EQ(evaluator->evalRelocExprToInt(expr(), relocCnt, section, onLine(exprLine)), 4);
    EXPECT_EQ(relocCnt, 0);
    EXPECT_EQ(newDiagnostics(), Lines{invalid});

    // Kinds the grammar does not put into expressions here.
    const Expression* anchor = expr();
    for (const SimpleExpression::SimpleType kind :
         {SimpleExpression::EMPTY_SYMBOL, SimpleExpression::VARIABLE_SYMBOL, SimpleExpression::SEQUENCE_SYMBOL,
          SimpleExpression::SYMBOL_ATTRIBUTE, SimpleExpression::LITERAL, SimpleExpression::GRAPHIC,
          SimpleExpression::QUOTED_STRING, SimpleExpression::OPTION}) {
        SCOPED_TRACE(kind);
        auto* term = newNode<SimpleExpression>(anchor, kind, newNode<Token>(std::string("A")), nullptr);
        EXPECT_EQ(evaluator->evalRelocExprToInt(term, relocCnt, section, onLine(exprLine)), 0);
        EXPECT_EQ(relocCnt, 0);
        EXPECT_EQ(newDiagnostics(), Lines{invalid});
    }
    // An empty expression is not even a term, but it is refused with the same message.
    auto* empty = newNode<Expression>(anchor, Expression::EMPTY);
    EXPECT_EQ(evaluator->evalAbsoluteExprToInt64(empty, 0), 0);
    EXPECT_EQ(newDiagnostics(), Lines{invalid});
}

} // namespace
} // namespace tavix::test
