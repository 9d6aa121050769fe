// Malformed input reaches the evaluator as coded errors, never as a crash.
#include <cstdint>
#include <memory>
#include <string>

#include "EvalHarness.h"
#include "assembler/AST/ArithmeticExpression.h"
#include "assembler/AST/NodePool.h"
#include "assembler/AST/SimpleExpression.h"
#include "assembler/AST/Token.h"

using namespace tavix::assembler;

namespace tavix::test {
namespace {

// The blank at the end belongs to the report line; messages about a symbol carry its name after
// it.
const std::string invalidOnLine2 = "line 2: TAVIXE2002 [E] OPERAND HAVE INVALID EXPRESSION. ";

class RobustnessTest : public EvalTest {
protected:
    void SetUp() override
    {
        // Has to run before parse, which fails the test if diagnostics of earlier tests have not
        // been taken yet.
        EvalTest::SetUp();
        parse("S        CSECT\n"
              "         DC    F'1'\n"
              "A        DS    F\n");
        place("A", 16);
    }
};

TEST_F(RobustnessTest, MissingExpressionsAreErrorsOfTheStatement)
{
    Instruction* statement = onLine(2);
    // A location other than 0, so that a result wrongly taken from the statement would differ from
    // the 0 expected below.
    statement->setLocationCounter(8);
    int8_t relocCnt = 99;
    std::string section = "?";
    // A missing expression has no line of its own, so the message takes the line of the statement
    // passed with it.
    EXPECT_EQ(evaluator->evalRelocExprToInt(nullptr, relocCnt, section, statement), 0);
    EXPECT_EQ(relocCnt, 0);
    EXPECT_EQ(newDiagnostics(), Lines{invalidOnLine2});
    EXPECT_EQ(evaluator->evalRelativeExprToInt(nullptr, relocCnt, section, statement), 0);
    EXPECT_EQ(newDiagnostics(), Lines{invalidOnLine2});

    EXPECT_EQ(evaluator->evalAbsoluteExprToInt64(nullptr, 0), 0);
    EXPECT_EQ(evaluator->evalTypeRef(nullptr), 0);
    // Neither call has a statement or an expression to take a line from, so only the text of the
    // two messages is checked.
    const Lines unplaced = newDiagnostics();
    ASSERT_EQ(unplaced.size(), 2u);
    for (const std::string& line : unplaced) {
        EXPECT_NE(line.find("TAVIXE2002 [E] OPERAND HAVE INVALID EXPRESSION."), std::string::npos) << line;
    }
    // Asking for the size of a missing expression gives 0 without a message, unlike the
    // evaluations above.
    EXPECT_EQ(evaluator->evalOperandSize(nullptr), 0u);
    EXPECT_EQ(newDiagnostics(), Lines{});
}

TEST_F(RobustnessTest, ExpressionsOfTheWrongKindAreInvalid)
{
    // The data expression of a DC operand is no value.
    Expression* constant = operandExpr(2, 0);
    EXPECT_EQ(evaluator->evalAbsoluteExprToInt64(constant, 0), 0);
    EXPECT_EQ(newDiagnostics(), Lines{invalidOnLine2});
    // Must stay silent: the next check expects exactly one message, and that one belongs to the
    // half addition.
    EXPECT_EQ(evaluator->evalOperandSize(constant), 0u);

    // An operator without its right operand.
    auto* four = newNode<SimpleExpression>(constant, SimpleExpression::DECIMAL, newNode<Token>(std::string("4")),
                                           nullptr);
    auto* halfAdd = newNode<ArithmeticExpression>(constant, ArithmeticExpression::ADD, four, nullptr);
    EXPECT_EQ(evaluator->evalAbsoluteExprToInt64(halfAdd, 0), 0);
    EXPECT_EQ(newDiagnostics(), Lines{invalidOnLine2});
    auto* noOperand = newNode<ArithmeticExpression>(constant, ArithmeticExpression::UNARY_MINUS, nullptr, nullptr);
    EXPECT_EQ(evaluator->evalAbsoluteExprToInt64(noOperand, 0), 0);
    EXPECT_EQ(newDiagnostics(), Lines{invalidOnLine2});
    EXPECT_EQ(evaluator->evalOperandSize(halfAdd), 0u);

    // Statements without a statement: the location is 0 and no section counts.
    auto* symbol = newNode<SimpleExpression>(constant, SimpleExpression::ORDINARY_SYMBOL,
                                             newNode<Token>(std::string("A")), nullptr);
    int8_t relocCnt = 99;
    std::string section;
    // The value and the section come from the definition of A, placed at 16 in S, so the symbol
    // needs no statement around it.
    EXPECT_EQ(evaluator->evalRelocExprToInt(symbol, relocCnt, section, nullptr), 16);
    EXPECT_EQ(relocCnt, 1);
    EXPECT_EQ(section, "S");
    EXPECT_EQ(newDiagnostics(), Lines{});
}

TEST_F(RobustnessTest, DeeplyNestedOperatorsAreRefused)
{
    std::string sum = "1";
    // Gives 20000 additions nested in one another, far deeper than the evaluator accepts.
    for (int i = 0; i < 20000; ++i) {
        sum += "+1";
    }
    parse("S        CSECT\n"
          "         LA    1," + sum + "\n"
          "         LA    1,1+1+1\n");
    evaluator->evalAbsoluteExprToInt64(operandExpr(2, 1), 0);
    const Lines refused = newDiagnostics();
    ASSERT_FALSE(refused.empty());
    // Only the first message is fixed; how many follow it is left open.
    EXPECT_EQ(refused.front(), "line 2: TAVIXE2002 [E] OPERAND HAVE INVALID EXPRESSION. ");
    EXPECT_EQ(evaluator->evalOperandSize(operandExpr(2, 1)), 0u);
    // The short sum on the next line still gives 3, so a refusal leaves nothing behind that
    // disturbs later evaluations.
    EXPECT_EQ(evaluator->evalAbsoluteExprToInt64(operandExpr(3, 1), 0), 3);
}

TEST_F(RobustnessTest, TheOneEvaluatorFollowsTheModuleItIsGiven)
{
    // Keeps the first module alive while the second is parsed; otherwise parse would destroy it
    // when assigning the new one.
    std::unique_ptr<Module> first = std::move(module);
    Evaluator* const one = evaluator;
    parse("T        CSECT\n"
          "         DS    CL40\n"
          "A        DS    F\n"
          "         LA    1,A\n");
    place("A", 40);
    // Parsing again hands back the same evaluator object, now bound to the new module.
    EXPECT_EQ(evaluator, one);
    // A exists in both modules, at 16 in S and at 40 in T. With the first module gone, the results
    // 40 and T can come only from the second.
    first.reset();
    int8_t relocCnt = 0;
    std::string section;
    EXPECT_EQ(evaluator->evalRelocExprToInt(operandExpr(4, 1), relocCnt, section, onLine(4)), 40);
    EXPECT_EQ(section, "T");
}

} // namespace
} // namespace tavix::test
