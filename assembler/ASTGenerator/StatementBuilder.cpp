/*
 * Builds the Instruction nodes for machine statements, assembler statements and macro calls,
 * without filing them into the module. A machine statement takes two steps: noteMachineOperation
 * stores kind and length in parser_state when the mnemonic is read, and makeMachineStatement picks
 * them up once the operands are complete. The other builders get their kind from the caller or
 * choose it themselves.
 */
#include "assembler/ASTGenerator/StatementBuilder.h"

#include <optional>

#include "assembler/AST/DataExpression.h"
#include "assembler/AST/Instruction.h"
#include "assembler/AST/NodePool.h"
#include "assembler/AST/Operand.h"
#include "assembler/AST/Token.h"
#include "assembler/AST/Word.h"
#include "assembler/ASTGenerator/MachineOperation.h"
#include "assembler/ASTGenerator/ParserState.h"

namespace tavix::assembler {

namespace {

const ASMNode* statementPosition(Word* name, Token* opcode)
{
    return name != nullptr ? static_cast<const ASMNode*>(name) : opcode;
}

Word* makeOperationWord(Token* opcode)
{
    return newNode<Word>(opcode, opcode);
}

bool isChannelCommandWord(InstructionType type)
{
    return type == I_INSTR_CCW || type == I_INSTR_CCW0 || type == I_INSTR_CCW1;
}

// Looks only at the first expression of each operand and skips operands without expressions. One
// nominal value is enough, and the list itself must not be null.
bool anyNominalValue(const OperandVec* operands)
{
    for (const Operand* operand : *operands) {
        const ExpressionVec* expressions = operand->getExpressionVec();
        if (expressions == nullptr || expressions->empty()) {
            continue;
        }
        const DataExpression* data = asDataExpression(expressions->front());
        if (data != nullptr && data->getNominalValueExprList() != nullptr) {
            return true;
        }
    }
    return false;
}

} // namespace

Word* makeNameWord(Token* name)
{
    return newNode<Word>(name, name);
}

void noteMachineOperation(const Token& mnemonic)
{
    // A failed lookup stores I_INSTR_NULL and 0, so the kind and length of the previous mnemonic
    // cannot carry over.
    const std::optional<MachineOperation> operation = findMachineOperation(mnemonic.getString());
    parser_state::currentInstructionType = operation ? operation->type : I_INSTR_NULL;
    parser_state::currentInstructionSize = operation ? operation->size : 0;
}

Instruction* makeMachineStatement(Word* name, Token* opcode, OperandVec* operands)
{
    // Kind and length come from the last noteMachineOperation call, so no other mnemonic may be
    // noted between that call and this one.
    return newNode<Instruction>(statementPosition(name, opcode), parser_state::currentInstructionType, name,
                                makeOperationWord(opcode), operands, parser_state::currentInstructionSize);
}

Instruction* makeAssemblerStatement(Word* name, Token* opcode, InstructionType type, OperandVec* operands)
{
    return newNode<Instruction>(statementPosition(name, opcode), type, name, makeOperationWord(opcode), operands,
                                isChannelCommandWord(type) ? 8 : 0);
}

Instruction* makeDsStatement(Word* name, Token* opcode, OperandVec* operands)
{
    // The spelling is tested first, so the operands are examined only for DC. A DC with two
    // operands, of which just the second has a nominal value, is still a DC statement.
    const bool constant = opcode->getString() == "DC" && anyNominalValue(operands);
    return makeAssemblerStatement(name, opcode, constant ? I_INSTR_DC : I_INSTR_DS, operands);
}

Instruction* makeSectionNamedStatement(const std::string& sectionName, Token* opcode, InstructionType type)
{
    // The source holds no token for this name, so one is made from the section name at the
    // operation's position and then serves the Word as both position and text.
    auto* text = newNode<Token>(opcode, sectionName);
    auto* name = newNode<Word>(text, text);
    return newNode<Instruction>(opcode, type, name, makeOperationWord(opcode), nullptr, 0);
}

Instruction* makeMacroStatement(Word* name, Token* opcode)
{
    return newNode<Instruction>(statementPosition(name, opcode), I_INSTR_NOT_FOUND, nullptr,
                                makeOperationWord(opcode), nullptr, 0);
}

} // namespace tavix::assembler
