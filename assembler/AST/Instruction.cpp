/*
 * Builds statements and answers questions about their text and type. A statement comes either from
 * parsed fields or, for a literal, from a constant wrapped into a complete DC statement. Both name
 * getters go through wordText, so an absent field reads as empty text. The nodes made here come
 * from newNode and are kept as plain pointers.
 */
#include "assembler/AST/Instruction.h"

#include <array>
#include <iostream>
#include <utility>

#include "assembler/AST/DataExpression.h"
#include "assembler/AST/NodePool.h"
#include "assembler/AST/Operand.h"
#include "assembler/AST/Token.h"
#include "assembler/AST/Word.h"

namespace tavix::assembler {

namespace {

struct TypeLetter {
    int64_t value; // character code of the letter
    DataType type;
};

// Type attributes an EQU statement may assign.
constexpr std::array<TypeLetter, 8> EQU_TYPE_LETTERS = {{
    {'A', I_TYPE_A},
    {'B', I_TYPE_B},
    {'C', I_TYPE_C},
    {'D', I_TYPE_D},
    {'F', I_TYPE_F},
    {'H', I_TYPE_H},
    {'L', I_TYPE_L},
    {'X', I_TYPE_X},
}};

// A named object, because wordText returns a reference that must outlive the call.
const std::string noText;

const std::string& wordText(const Word* word) {
    return word != nullptr ? word->getString() : noText;
}

} // namespace

Instruction::Instruction(const ASMNode* node, InstructionType instructionType, Word* name, Word* opcode,
                         OperandVec* operandVec, int64_t instructionSize)
    : ASMNode(node),
      instructionType(instructionType),
      name(name),
      opcode(opcode),
      operandVec(operandVec),
      instructionSize(instructionSize) {}

// The statement takes its place from node, but its words and operand take theirs from dataExpr.
// The label becomes the name field, so getNameString returns the literal's text, the key under
// which Module indexes it.
Instruction::Instruction(const ASMNode* node, std::string label, DataExpression* dataExpr)
    : ASMNode(node),
      instructionType(I_INSTR_DC),
      name(newNode<Word>(dataExpr, newNode<Token>(std::move(label)))),
      opcode(newNode<Word>(dataExpr, newNode<Token>(std::string("DC")))),
      operandVec(newNode<OperandVec>()),
      instructionSize(0) {
    // The constant sits two levels deep, as the only expression of the only operand.
    auto* expressions = newNode<ExpressionVec>();
    expressions->push_back(dataExpr);
    operandVec->push_back(newNode<Operand>(dataExpr, I_OPER_DATA, expressions, nullptr));
}

const std::string& Instruction::getNameString() const {
    return wordText(name);
}

const std::string& Instruction::getOpcodeString() const {
    return wordText(opcode);
}

void Instruction::printInstructionBuildInform() const {
    std::cout << "+ building section .asmi source line: " << getLineNo() << " (" << getSectionName() << ": "
              << getOpcodeString() << ")" << std::endl;
}

bool Instruction::evalAndSetTypeAttribute(int64_t value) {
    if (instructionType != I_INSTR_EQU) {
        return false;
    }
    // The value is compared as a character code: 'H' sets I_TYPE_H, while 'E' is not in the table
    // and leaves the earlier attribute.
    for (const TypeLetter& letter : EQU_TYPE_LETTERS) {
        if (letter.value == value) {
            typeAttribute = letter.type;
            return true;
        }
    }
    return false;
}

} // namespace tavix::assembler
