#pragma once
// Parses a small source into its own module and evaluates its expressions, with the
// diagnostics each evaluation added.
#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "assembler/AST/Expression.h"
#include "assembler/AST/Instruction.h"
#include "assembler/AST/Module.h"
#include "assembler/Codegen/Evaluator.h"

namespace tavix::test {

using Lines = std::vector<std::string>;

class EvalTest : public testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    // Parses the source (statement lines) and binds the evaluator to its module.
    void parse(const std::string& source);
    assembler::Module& mod() { return *module; }

    // The statement on a line / with a label; fails the test when there is none.
    assembler::Instruction* onLine(unsigned line);
    assembler::Instruction* labelled(const std::string& name);
    // First expression of the statement's operand.
    assembler::Expression* operandExpr(unsigned line, size_t operand);
    // Sets the location of a labelled statement (what the layout does).
    void place(const std::string& name, int64_t location);

    // Report lines of the error handler added since the last call.
    Lines newDiagnostics();

    std::unique_ptr<assembler::Module> module;
    assembler::Evaluator* evaluator = nullptr;
};

// Runs the function with standard output captured and returns what it printed.
template <typename Fn>
std::string stdoutOf(Fn&& fn)
{
    testing::internal::CaptureStdout();
    fn();
    return testing::internal::GetCapturedStdout();
}

} // namespace tavix::test
