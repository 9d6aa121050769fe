#pragma once
// Instruction nodes of machine statements, assembler statements and macro calls.
#include <string>

#include "assembler/AST/NodeContainers.h"
#include "common/CommDef.h"

namespace tavix::assembler {

class Instruction;
class Token;
class Word;

// The name field as a Word positioned at its token.
Word* makeNameWord(Token* name);

// Records the kind and length of the machine mnemonic just read (before its operands).
void noteMachineOperation(const Token& mnemonic);

// The statement of the machine mnemonic last noted. The node is positioned at the name when
// one is written, else at the operation; operands may be null.
Instruction* makeMachineStatement(Word* name, Token* opcode, OperandVec* operands);

// An assembler statement of the given kind: size 8 for CCW, CCW0 and CCW1, 0 otherwise.
Instruction* makeAssemblerStatement(Word* name, Token* opcode, InstructionType type, OperandVec* operands);

// A statement read by the DS rule: DS operands, also of DC written with a leading 0. It is a
// DC statement when written DC and some operand has a nominal value, else a DS statement.
Instruction* makeDsStatement(Word* name, Token* opcode, OperandVec* operands);

// An unnamed section statement, named after the section it made current: the name and the
// node are positioned at the operation.
Instruction* makeSectionNamedStatement(const std::string& sectionName, Token* opcode, InstructionType type);

// A macro call: it keeps its operation word only; a written name just positions the node.
Instruction* makeMacroStatement(Word* name, Token* opcode);

} // namespace tavix::assembler
