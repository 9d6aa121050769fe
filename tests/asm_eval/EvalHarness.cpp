/*
 * Gives the evaluation tests a module parsed from a short source text and an evaluator bound to
 * it. A test calls parse first, because the lookups by line, label and operand search the module
 * that parse creates. Diagnostics gather in one shared error handler, and newDiagnostics hands out
 * what was added since its last call.
 */
#include "EvalHarness.h"

#include <algorithm>

#include "assembler/AST/NodePool.h"
#include "assembler/AST/Operand.h"
#include "assembler/ASTGenerator/TavixAstFactory.h"
#include "error/TavixErrorHandler.h"
#include "support/HandlerReport.h"
#include "support/NewLines.h"
#include "support/TempDir.h"

using namespace tavix::assembler;

namespace tavix::test {

void EvalTest::SetUp()
{
    // Drops what earlier tests reported, so that it is not counted against this one.
    newDiagnostics();
}

void EvalTest::TearDown()
{
    // Error entries keep pointing at their nodes: free the nodes only while there are none.
    const TavixErrorHandler* handler = TavixErrorHandler::getErrorHandler();
    if (!handler->hasOccuredError() && !handler->hasOccuredSevere() && !handler->hasOccuredWarning()) {
        NodePool::release();
    }
}

void EvalTest::parse(const std::string& source)
{
    TempDir dir;
    const std::string path = dir.write("PGM1.asmi", source).string();
    // Destroys the module of an earlier parse, unless a test has moved it out; statements and
    // expressions taken from it must not be used afterwards.
    module = std::make_unique<Module>(path);
    TavixAstFactory factory(*module);
    // Keeps the parser's output off the console and shows it only when the parse fails.
    testing::internal::CaptureStdout();
    const bool failed = factory.createAst(path);
    const std::string out = testing::internal::GetCapturedStdout();
    ASSERT_FALSE(failed) << out;
    evaluator = Evaluator::getEvaluator(*module);
    ASSERT_TRUE(newDiagnostics().empty());
}

Instruction* EvalTest::onLine(unsigned line)
{
    for (Instruction* statement : module->getInstructionList()) {
        if (statement->getLineNo() == line) {
            return statement;
        }
    }
    ADD_FAILURE() << "no statement on line " << line;
    return nullptr;
}

Instruction* EvalTest::labelled(const std::string& name)
{
    Instruction* statement = module->findInstructionByLabel(name);
    EXPECT_NE(statement, nullptr) << "no label " << name;
    return statement;
}

Expression* EvalTest::operandExpr(unsigned line, size_t operand)
{
    Instruction* statement = onLine(line);
    if (statement == nullptr || statement->getOperandVec() == nullptr ||
        statement->getOperandVec()->size() <= operand) {
        ADD_FAILURE() << "no operand " << operand << " on line " << line;
        return nullptr;
    }
    return statement->getOperandVec()->at(operand)->getExpressionVec()->front();
}

void EvalTest::place(const std::string& name, int64_t location)
{
    if (Instruction* statement = labelled(name)) {
        statement->setLocationCounter(location);
    }
}

Lines EvalTest::newDiagnostics()
{
    // Static because each test gets its own fixture object, while the handler's report outlives
    // it.
    static Lines seen;
    return takeNewLines(seen, handlerReportLines());
}

} // namespace tavix::test
