// The analysis pass on parsed modules: joined location counters, placed literals and
// the nominal values of DC operands.
#include <gtest/gtest.h>

#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "AssemblerRun.h"
#include "assembler/AST/DataExpression.h"
#include "assembler/AST/Instruction.h"
#include "assembler/AST/Module.h"
#include "assembler/AST/Operand.h"
#include "assembler/AST/Section.h"
#include "assembler/AST/SimpleExpression.h"
#include "assembler/ASTGenerator/TavixAstFactory.h"
#include "assembler/Analyzer/Analyzer.h"

using namespace tavix::assembler;

namespace tavix::test {
namespace {

// Keeps the module alive after analyse() returns, since the tests go on to read its statements and
// literals. The result starts at -1 so that it differs from the 0 the tests expect until the
// analyzer has set it.
struct Analysed {
    std::unique_ptr<Module> module;
    int32_t result = -1;
};

// Parses the source through a real file and then analyses the same module in place, so the
// statement list a test reads is the one the analyzer left behind. A failed parse is only recorded
// as a failure; the analyzer still runs after it.
Analysed analyse(const std::string& source) {
    TempDir dir;
    const std::string path = dir.write("ANA.asmi", source).string();
    Analysed analysed;
    analysed.module = std::make_unique<Module>(path);
    TavixAstFactory factory(*analysed.module);
    // The capture covers parsing alone and its text is dropped, which keeps parser output out of
    // the test log. It has to be ended by GetCapturedStdout before another capture can start.
    testing::internal::CaptureStdout();
    const bool failed = factory.createAst(path);
    testing::internal::GetCapturedStdout();
    EXPECT_FALSE(failed);
    analysed.result = Analyzer(*analysed.module).analyze();
    return analysed;
}

// Each operand of the statement on `line` as "<type>:<value>|<value>...", dup text first.
std::vector<std::string> operandsOnLine(const Module& module, unsigned lineNo) {
    std::vector<std::string> operands;
    for (const Instruction* statement : module.getInstructionList()) {
        // The first DC on the line ends the search. With no match the list stays empty, which
        // fails against the non-empty expectations of the cases.
        if (statement->getLineNo() != lineNo || statement->getOpcodeString() != "DC") {
            continue;
        }
        for (const Operand* operand : *statement->getOperandVec()) {
            EXPECT_EQ(operand->getExpressionVec()->size(), 1u);
            const auto* data = dynamic_cast<const DataExpression*>(operand->getExpressionVec()->front());
            EXPECT_NE(data, nullptr);
            // EXPECT_NE does not leave the function, so the null has to be skipped here before it
            // is dereferenced.
            if (data == nullptr) {
                continue;
            }
            const auto* dup = dynamic_cast<const SimpleExpression*>(data->getDuplicationFactor());
            std::string text = dup != nullptr ? dup->getSimpleString() : std::string("?");
            text += data->getDataTypeString() + ":";
            bool first = true;
            for (const Expression* value : *data->getNominalValueExprList()) {
                const auto* term = dynamic_cast<const SimpleExpression*>(value);
                // An empty nominal value adds no text but still gets its bar, so 3F'1,,2' reads
                // 3F:1||2.
                text += (first ? "" : "|") + (term != nullptr ? term->getSimpleString() : std::string("<expr>"));
                first = false;
            }
            operands.push_back(text);
        }
        return operands;
    }
    return operands;
}

// One DC operand field, with one expected string per operand in the form operandsOnLine builds.
struct SplitCase {
    const char* operands;
    std::vector<std::string> expected;
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of
// SplitCase.
void PrintTo(const SplitCase& c, std::ostream* out) {
    *out << c.operands;
}

class DcOperandSplit : public testing::TestWithParam<SplitCase> {};

TEST_P(DcOperandSplit, OneNominalExpressionPerValue) {
    const SplitCase& c = GetParam();
    const Analysed a = analyse(line("P", "CSECT") + line("X", "EQU", "1") + line("Y", "EQU", "2") +
                               line("", "DC", c.operands) + line("", "END"));
    EXPECT_EQ(a.result, 0);
    EXPECT_EQ(operandsOnLine(*a.module, 4), c.expected) << c.operands;
}

// A comma separates values in X, A, F and H operands but is data inside C'A,B'. An inner empty
// value is kept, while a trailing comma adds none: F'1,2,' gives two values. An operand without a
// factor is expected to show 1.
INSTANTIATE_TEST_SUITE_P(
    Analyzer, DcOperandSplit,
    testing::Values(SplitCase{"X'01,02,03'", {"1X:01|02|03"}},
                    SplitCase{"C'A,B'", {"1C:A,B"}},
                    SplitCase{"2A(X,Y)", {"2A:X|Y"}},
                    SplitCase{"F'1',H'2,3'", {"1F:1", "1H:2|3"}},
                    SplitCase{"3F'1,,2'", {"3F:1||2"}},
                    SplitCase{"F'1,2,'", {"1F:1|2"}},
                    SplitCase{"P'12'", {"1P:12"}}));

TEST(Analyzer, LocationCountersAreJoinedAndPendingLiteralsPlacedLast) {
    const Analysed a = analyse(line("P", "CSECT") + line("", "USING", "P,15") + line("", "LR", "1,1") +
                               line("B", "LOCTR") + line("", "LR", "2,2") + line("P", "LOCTR") +
                               line("", "L", "3,=F'1'") + line("B", "LOCTR") + line("", "LR", "4,4") +
                               line("", "END"));
    EXPECT_EQ(a.result, 0);
    std::vector<std::string> order;
    for (const Instruction* statement : a.module->findSectionByName("P")->getInsructionList()) {
        order.push_back(std::to_string(statement->getLineNo()) + ":" + statement->getOpcodeString());
    }
    // END stands in the counter B, current when it was read.
    const std::vector<std::string> expected = {"1:CSECT", "2:USING", "3:LR",  "6:LOCTR", "7:L", "4:LOCTR",
                                               "5:LR",    "8:LOCTR", "9:LR",  "10:END",  "7:DC"};
    EXPECT_EQ(order, expected);
    // Placing a literal takes it off the module's literal list, and the new DC carries the
    // literal's text as its name.
    EXPECT_TRUE(a.module->getLiteralList().empty());
    EXPECT_EQ(a.module->getInstructionList().back()->getNameString(), "=F'1'");
}

} // namespace
} // namespace tavix::test
