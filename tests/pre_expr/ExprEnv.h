#pragma once
// A small open code for evaluator tests: SET symbols and parameters declared
// and given frames directly, statements parsed by the real statement parser.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "preprocessor/AST/AST.h"
#include "preprocessor/BlockHandler/Macro.h"
#include "preprocessor/Interpreter/IPExpr.h"

namespace exprtest {

using tavix::preprocessor::DATA_CAT_NONE;
using tavix::preprocessor::Data;
using tavix::preprocessor::DataCategory;
using tavix::preprocessor::DataDecl;
using tavix::preprocessor::DataDeclType;
using tavix::preprocessor::Instruction;
using tavix::preprocessor::Macro;
using tavix::preprocessor::MacroParamValue;

// Value of one evaluation converted to the category asked for, with what it reported.
struct Outcome {
    std::string value;                 // decimal text, "1"/"0" or the characters
    DataCategory category = DATA_CAT_NONE; // the evaluator's category before conversion
    std::vector<std::string> reports;  // error records added
    std::string err;                   // standard error
};

class ExprEnv : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    // SET symbol with a frame; dim 0: scalar.
    DataDecl* declare(DataDeclType kind, const std::string& name, int dim = 0);
    // Stores into element `index` of the symbol, declaring it (scalar) when it is new.
    DataDecl* store(DataDeclType kind, const std::string& name, const Data& value, int index);
    DataDecl* setA(const std::string& name, int32_t value, int index = 1);
    DataDecl* setB(const std::string& name, bool value, int index = 1);
    DataDecl* setC(const std::string& name, const std::string& value, int index = 1);
    // Macro parameter bound to an argument written as in a call: "X", "(A,(B,C))" or "" (omitted).
    DataDecl* param(const std::string& name, const std::string& argument);
    // &SYSLIST bound to these positional arguments.
    void sysList(const std::vector<std::string>& arguments);
    // Registers a DC/DS statement ("A DC F'1'") as an ordinary symbol of the open code.
    void defineSymbol(const std::string& statement);

    // The statement parsed alone ("&X SETA 1+2"); fails the test when it is no instruction.
    Instruction* parse(const std::string& statement);
    // The operand of SETA/SETB/SETC, analysed and evaluated, then converted as the
    // statement's kind asks.
    Outcome set(const std::string& statement);
    // Substitution of a text with the reports it gave.
    Outcome substitute(const std::string& text);

    Macro* OpenCode = nullptr;
};

// A parsed value: "X", "(A,B)", "(A,(B,C))".
MacroParamValue* argumentValue(const std::string& text);

} // namespace exprtest
