#include "assembler/ASTGenerator/StatementBuilder.h"

#include <optional>

#include "assembler/AST/Instruction.h"
#include "assembler/AST/NodePool.h"
#include "assembler/AST/Token.h"
#include "assembler/AST/Word.h"
#include "assembler/ASTGenerator/MachineOperation.h"
#include "assembler/ASTGenerator/ParserState.h"

namespace tavix {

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

} // namespace

Word* makeNameWord(Token* name)
{
    return newNode<Word>(name, name);
}

void noteMachineOperation(const Token& mnemonic)
{
    const std::optional<MachineOperation> operation = findMachineOperation(mnemonic.getString());
    parser_state::currentInstructionType = operation ? operation->type : I_INSTR_NULL;
    parser_state::currentInstructionSize = operation ? operation->size : 0;
}

Instruction* makeMachineStatement(Word* name, Token* opcode, OperandVec* operands)
{
    return newNode<Instruction>(statementPosition(name, opcode), parser_state::currentInstructionType, name,
                                makeOperationWord(opcode), operands, parser_state::currentInstructionSize);
}

Instruction* makeAssemblerStatement(Word* name, Token* opcode, InstructionType type, OperandVec* operands)
{
    return newNode<Instruction>(statementPosition(name, opcode), type, name, makeOperationWord(opcode), operands,
                                isChannelCommandWord(type) ? 8 : 0);
}

Instruction* makeSectionNamedStatement(const std::string& sectionName, Token* opcode, InstructionType type)
{
    auto* text = newNode<Token>(sectionName);
    auto* name = newNode<Word>(text, text);
    return newNode<Instruction>(opcode, type, name, makeOperationWord(opcode), nullptr, 0);
}

Instruction* makeMacroStatement(Word* name, Token* opcode)
{
    return newNode<Instruction>(statementPosition(name, opcode), I_INSTR_NOT_FOUND, nullptr,
                                makeOperationWord(opcode), nullptr, 0);
}

} // namespace tavix
