// The analysis pass on hand-built trees and pool records: which SVC
// operands are supported, which keyword a syntax error gets, which parent
// a member referenced from the open code gets.
#include <gtest/gtest.h>

#include "preprocessor/Resource/CopybookMacroInformationPool.h"
#include "preprocessor/Resource/ErrorInformationPool.h"
#include "vaded/AST/AST.h"
#include "vaded/Analyzer/Analyzer.h"

namespace vadedtest {
namespace {

using namespace tavix_vaded;
using tavix::preprocessor::CopybookMacroInformation;
using tavix::preprocessor::CopybookMacroInformationPool;
using tavix::preprocessor::ErrorInformation;
using tavix::preprocessor::ErrorInformationPool;

Node at(uint32_t column)
{
    return Node("p.asm", 1, column, 1, column + 1);
}

// `where` ends with the helper, so the new node can use its address only while it is being
// constructed.
Value* value(Value::ValueType type, const std::string& text)
{
    Node where = at(10);
    return new Value(&where, type, text);
}

// All terms go into one NormalExpression, the single entry of the operand's expression list. The
// terms 13, + and 1 therefore make one operand with one expression of three terms, not three
// operands.
Operand* operandOf(std::vector<Term*> terms)
{
    Node where = at(10);
    auto* expressions = new ExpressionList{new NormalExpression(&where, new TermList(std::move(terms)))};
    return new Operand(&where, expressions);
}

// Builds a statement without a name field. A null `operands` means the statement has no operand
// list at all, which the cases keep apart from a list that is present but has no entries.
Instruction* instruction(const std::string& word, OperandList* operands)
{
    Node where = at(1);
    return new Instruction(&where, nullptr, new Opcode(&where, value(Value::SYMBOL, word)), operands);
}

struct SupportCase {
    const char* what;
    const char* word;
    OperandList* operands;
    bool supported;
};

// Puts every case into one source as an instruction of its own and runs the analysis once over all
// of them, so a verdict must depend on its own instruction and not on a neighbour.
TEST(VadedAnalyzer, MarksSupportedInstructions)
{
    Node where = at(10);
    // The literal =F'13' with only its type and nominal value filled in. It holds the digits of a
    // supported number, yet as an SVC operand it must not count as one.
    auto* literal = new Literal(&where, nullptr, new TermList{value(Value::SYMBOL, "F")}, nullptr, nullptr, nullptr,
                                nullptr, new TermList{value(Value::STRING, "'13'")});
    auto* attribute = new AttributeReference(&where, AttributeReference::LENGTH, value(Value::SYMBOL, "X"));
    // The same parts as the literal, but as a data expression that stands directly in the
    // expression list, where an SVC number has a normal expression.
    auto* data = new DataExpression(&where, nullptr, new TermList{value(Value::SYMBOL, "F")}, nullptr, nullptr, nullptr,
                                    nullptr, new TermList{value(Value::STRING, "'13'")});
    // For SVC the first term of the first operand decides, and it is compared as text: 13 is
    // supported, while 013 and X'0D' are not, although both have the value 13. In 13+1 only the 13
    // is looked at, so the statement passes. The rows after that take away one level of the tree
    // at a time, and each gap has to give unsupported instead of a null access. LR and DC need no
    // operands to be supported.
    const SupportCase cases[] = {
        {"machine instruction", "LR", nullptr, true},
        {"assembler instruction", "DC", nullptr, true},
        {"macro call", "GETMAIN", nullptr, false},
        {"lower case", "svc", new OperandList{operandOf({value(Value::DECIMAL, "13")})}, false},
        {"supported number", "SVC", new OperandList{operandOf({value(Value::DECIMAL, "13")})}, true},
        {"leading zero", "SVC", new OperandList{operandOf({value(Value::DECIMAL, "013")})}, false},
        {"hexadecimal", "SVC", new OperandList{operandOf({value(Value::HEXADECIMAL, "X'0D'")})}, false},
        {"number not in the list", "SVC", new OperandList{operandOf({value(Value::DECIMAL, "200")})}, false},
        {"first term decides", "SVC",
         new OperandList{operandOf({value(Value::DECIMAL, "13"), value(Value::OPERATOR, "+"),
                                    value(Value::DECIMAL, "1")})},
         true},
        {"no operand list", "SVC", nullptr, false},
        {"empty operand list", "SVC", new OperandList{}, false},
        {"empty first operand", "SVC", new OperandList{new Operand(nullptr, nullptr)}, false},
        {"null first operand", "SVC", new OperandList{nullptr}, false},
        {"empty expression list", "SVC", new OperandList{new Operand(&where, new ExpressionList{})}, false},
        {"data expression", "SVC", new OperandList{new Operand(&where, new ExpressionList{data})}, false},
        {"no term list", "SVC",
         new OperandList{new Operand(&where, new ExpressionList{new NormalExpression(nullptr, nullptr)})}, false},
        {"literal", "SVC", new OperandList{operandOf({literal})}, false},
        {"attribute reference", "SVC", new OperandList{operandOf({attribute})}, false},
    };
    Source source;
    // Instructions are added in table order, because the check below pairs results with cases by
    // index.
    for (const SupportCase& c : cases) {
        source.AddInstruction(instruction(c.word, c.operands));
    }
    Analyzer(source).analyze();
    const InstructionList& marked = source.GetProgram()->GetInstructionList();
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        EXPECT_EQ(marked[i]->IsSupported(), cases[i].supported) << cases[i].what;
    }
}

// The record checks need no instructions: the source below carries only a file name, and the
// analysis changes the records in the shared pools in place.
TEST(VadedAnalyzer, RewritesPoolRecords)
{
    // `recordedKeyword` is what the record holds before the analysis, `keyword` what it must hold
    // afterwards.
    struct KeywordCase {
        int32_t code;
        const char* message;
        const char* recordedKeyword;
        const char* keyword;
    };
    // With code 1006 the keyword is the word after "unexpected", ended by a comma or the end of
    // the message. The third row has commas before that word, so cutting at the first comma would
    // not find A. A 1006 message without the word, and code -1, give "unknown"; codes 1000 and
    // 1234 keep what was recorded.
    const KeywordCase cases[] = {
        {1006, "syntax error, unexpected COMMA, expecting SYMBOL", "", "COMMA"},
        {1006, "syntax error, unexpected END_OF_LINE", "", "END_OF_LINE"},
        {1006, "x, y, unexpected A", "", "A"},
        {1006, "syntax error", "", "unknown"},
        {-1, "internal", "", "unknown"},
        {1000, "invalid token", "!", "!"},
        {1234, "other", "", ""},
    };
    ErrorInformationPool* errors = ErrorInformationPool::GetInstance();
    CopybookMacroInformationPool* members = CopybookMacroInformationPool::GetInstance();
    // Both pools are single instances for the whole process, so records left by another test would
    // shift the indexes used below.
    errors->reset();
    members->reset();
    for (const KeywordCase& c : cases) {
        ErrorInformation record(c.message, c.code, "_OPEN_CODE_", 1, 1, 1, 1);
        record.SetKeyword(c.recordedKeyword);
        errors->AddErrorInformation(record);
    }
    // M1 is referenced from the open code and must get the input file name as its parent; M2 is
    // referenced from OUTER and must keep that parent.
    members->AddMissingCopybookMacroInformation(
        CopybookMacroInformation(CopybookMacroInformation::MACRO, "M1", "_OPEN_CODE_", "", 1004, "", 1, 0, 1, 0));
    members->AddMissingCopybookMacroInformation(
        CopybookMacroInformation(CopybookMacroInformation::MACRO, "M2", "OUTER", "", 1004, "", 2, 0, 2, 0));
    // A member that was found sits in a separate list, which needs the same replacement of the
    // parent.
    members->AddCopybookMacroInformation(
        CopybookMacroInformation(CopybookMacroInformation::COPYBOOK, "C1", "_OPEN_CODE_", "/l/C1", 0, "", 3, 0, 3, 0));

    Source source;
    source.SetInputFileName("prog.asm");
    Analyzer(source).analyze();

    for (std::size_t i = 0; i < std::size(cases); ++i) {
        EXPECT_EQ(errors->GetErrorInformationList()[i].GetKeyword(), cases[i].keyword) << cases[i].message;
        // Only the parent names of members are replaced; the file name of an error record stays
        // _OPEN_CODE_.
        EXPECT_EQ(errors->GetErrorInformationList()[i].GetErrorFilename(), "_OPEN_CODE_");
    }
    EXPECT_EQ(members->GetMissingCopybookMacroList()[0].GetParentName(), "prog.asm");
    EXPECT_EQ(members->GetMissingCopybookMacroList()[1].GetParentName(), "OUTER");
    EXPECT_EQ(members->GetCopybookMacroList()[0].GetParentName(), "prog.asm");
    errors->reset();
    members->reset();
}

} // namespace
} // namespace vadedtest
