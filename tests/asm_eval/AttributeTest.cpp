// The length attribute L' and the implied length of operands.
#include <cstdint>
#include <string>
#include <vector>

#include "EvalHarness.h"
#include "assembler/AST/NodePool.h"
#include "assembler/AST/Section.h"
#include "assembler/AST/SimpleExpression.h"
#include "assembler/AST/Token.h"
#include "assembler/AST/TypeRefExpression.h"

using namespace tavix::assembler;

namespace tavix::test {
namespace {

// Statements to measure, then one "LA 1,<expression>" per case.
const std::string definitions = "S        CSECT\n"
                                "CL       DC    CL8'A'\n"
                                "F1       DC    F'1'\n"
                                "F3       DS    3F\n"
                                "H        DC    H'5'\n"
                                "P        DC    P'-12345'\n"
                                "XL       DS    XL(LEN)\n"
                                "LEN      EQU   12\n"
                                "EL       EQU   5,16\n"
                                "MI       LA    2,0\n"
                                "AR       LA    1+0,0\n"
                                "LL       LA    L'CL,0\n"
                                "O        DSECT\n"
                                "OD       DS    CL20\n"
                                "S        CSECT\n";
constexpr unsigned firstCaseLine = 16;

struct Case {
    const char* expression;
    uint64_t value;
    // Messages without their line prefix. The loops add it with atLine, because the line follows
    // from the index of the case.
    Lines diagnostics;
};

class AttributeTest : public EvalTest {
protected:
    // Parses the definitions with one carrier line per expression.
    void parseCases(const std::vector<Case>& cases)
    {
        // The definitions go first so that their line numbers stay fixed however many cases
        // follow. The expression becomes the second operand of its LA, which is why the tests read
        // operand 1.
        std::string source = definitions;
        for (const Case& c : cases) {
            source += std::string("         LA    1,") + c.expression + "\n";
        }
        parse(source);
    }
    static std::string atLine(unsigned line, const std::string& message) { return "line " + std::to_string(line) + ": " + message; }
};

TEST_F(AttributeTest, LengthAttributeBySymbolKind)
{
    const std::vector<Case> cases = {
        {"L'CL", 8, {}},
        {"L'F1", 4, {}},
        {"L'F3", 4, {}},
        {"L'H", 2, {}},
        {"L'P", 3, {}},
        {"L'XL", 12, {}},     // length modifier given by an EQU
        {"L'EL", 16, {}},     // EQU length operand
        {"L'LEN", 0, {}},     // EQU without one
        {"L'S", 96, {}},      // control section
        {"L'O", 20, {}},      // dummy section
        {"L'MI", 6, {}},      // element size of the statement
        {"L'LL", 8, {}},      // first operand is itself an attribute
        {"L'AR", 0, {"TAVIXE2002 [E] OPERAND HAVE INVALID EXPRESSION. "}},
        {"L'UNDEF", 0, {"TAVIXE2005 [E] SYMBOL NOT FOUND. UNDEF"}},
        {"L'CL+L'F1*2", 16, {}},
    };
    parseCases(cases);
    // Parsing alone runs no layout, so the section lengths and the element size of MI are set by
    // hand. L'S, L'O and L'MI must return just these numbers: 96, 20 and 6.
    mod().findSectionByName("S")->setSectionLength(96);
    mod().findSectionByName("O")->setSectionLength(20);
    labelled("MI")->setElementSize(6);
    for (size_t index = 0; index < cases.size(); ++index) {
        const Case& c = cases[index];
        SCOPED_TRACE(c.expression);
        const unsigned line = firstCaseLine + static_cast<unsigned>(index);
        // 99 is a count that no case expects, so the check for 0 also shows that the evaluator
        // wrote the flag.
        int8_t relocCnt = 99;
        std::string section;
        EXPECT_EQ(evaluator->evalRelocExprToInt(operandExpr(line, 1), relocCnt, section, onLine(line)),
                  static_cast<int64_t>(c.value));
        EXPECT_EQ(relocCnt, 0);
        Lines expected;
        for (const std::string& message : c.diagnostics) {
            expected.push_back(atLine(line, message));
        }
        // Takes the lines added since the last call, so each case answers for its own messages and
        // a surplus one cannot slip into the next case.
        EXPECT_EQ(newDiagnostics(), expected);
    }
    // The EQU's length operand is stored on it.
    EXPECT_EQ(labelled("EL")->getElementSize(), 16u);
}

TEST_F(AttributeTest, OnlyTheLengthAttributeIsSupported)
{
    parseCases({{"L'CL", 8, {}}});
    const std::string invalid = atLine(firstCaseLine, "TAVIXE2002 [E] OPERAND HAVE INVALID EXPRESSION. ");
    for (const AttributeNotationType attribute :
         {I_ATTR_INTEGER, I_ATTR_SCALE, I_ATTR_COUNT, I_ATTR_DEFINED, I_ATTR_NUMBER, I_ATTR_OPERATIONAL_CODE,
          I_ATTR_TYPE}) {
        SCOPED_TRACE(attribute);
        auto* reference = newNode<TypeRefExpression>(onLine(firstCaseLine), attribute, newNode<Token>(std::string("CL")));
        EXPECT_EQ(evaluator->evalTypeRef(reference), 0);
        EXPECT_EQ(newDiagnostics(), Lines{invalid});
    }
    // Something that is no attribute reference at all.
    EXPECT_EQ(evaluator->evalTypeRef(operandExpr(firstCaseLine, 0)), 0);
    EXPECT_EQ(newDiagnostics(), Lines{invalid});
}

TEST_F(AttributeTest, ImpliedLengthFollowsTheNamedSymbols)
{
    // The size is unsigned: F1-CL is 4-8, which wraps to 2^64-4. That lies above 256 and is
    // reported, yet the wrapped value is still returned.
    const uint64_t wrapped4 = 0 - uint64_t{4};
    const std::string over = "TAVIXE2014 [E] OPERAND LENGTH IS OVER 256. ";
    const std::vector<Case> cases = {
        {"F1", 4, {}},
        {"F1+CL", 12, {}},
        {"CL-F1", 4, {}},
        {"F1*CL", 32, {}},
        {"CL/F1", 2, {}},
        {"CL/0", 0, {}},
        {"+F1", 4, {}},
        {"-F1", wrapped4, {over}},
        {"F1-CL", wrapped4, {over}},
        {"UNDEF", 0, {}},     // not reported here
        {"F1+UNDEF", 4, {}},
        {"*", 0, {}},
        {"X'10'", 0, {}},
        {"L'CL", 0, {}},
        {"OD", 300, {over}},
        {"MI", 0, {}},
    };
    parseCases(cases);
    // The sizes are given by hand and the operators work on them: F1*CL is 4*8 = 32 and CL/F1 is
    // 8/4 = 2. Terms that name no symbol count as 0, so CL/0 divides by zero and yields 0. OD is
    // reported for its 300 but keeps it.
    labelled("F1")->setElementSize(4);
    labelled("CL")->setElementSize(8);
    labelled("OD")->setElementSize(300);
    for (size_t index = 0; index < cases.size(); ++index) {
        const Case& c = cases[index];
        SCOPED_TRACE(c.expression);
        const unsigned line = firstCaseLine + static_cast<unsigned>(index);
        // No statement is passed here, so the line in a message comes from the expression itself.
        EXPECT_EQ(evaluator->evalOperandSize(operandExpr(line, 1)), c.value);
        Lines expected;
        for (const std::string& message : c.diagnostics) {
            expected.push_back(atLine(line, message));
        }
        EXPECT_EQ(newDiagnostics(), expected);
    }
}

} // namespace
} // namespace tavix::test
