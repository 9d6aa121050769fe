#pragma once
// One statement of the source.
#include <cstdint>
#include <string>
#include <utility>

#include "assembler/AST/ASMNode.h"
#include "assembler/AST/NodeContainers.h"
#include "assembler/AST/NodePool.h"
#include "common/CommDef.h"

namespace tavix::assembler {

class Word;
class DataExpression;

class Instruction : public ASMNode {
public:
    Instruction(const ASMNode* node, InstructionType instructionType, Word* name, Word* opcode,
                OperandVec* operandVec, int64_t instructionSize);
    // The DC statement that holds a literal's constant; label is the literal's text.
    Instruction(const ASMNode* node, std::string label, DataExpression* dataExpr);
    // Copies every field; the copy shares name, opcode and operands with the original.
    Instruction(const Instruction& other) = default;
    Instruction& operator=(const Instruction& other) = default;
    ~Instruction() override = default;

    // Name / operation field text; empty when the field is absent.
    const std::string& getNameString() const;
    const std::string& getOpcodeString() const;
    Word* getOpcode() const { return opcode; }

    // "+ building section .asmi source line: <line> (<section>: <operation>)" on standard output.
    void printInstructionBuildInform() const;

    // Sets the type attribute of an EQU statement from its type operand's value (A, B, C,
    // D, F, H, L or X). Any other value, or a statement other than EQU, changes nothing and
    // gives false.
    bool evalAndSetTypeAttribute(int64_t value);
    DataType getTypeAttribute() const { return typeAttribute; }

    InstructionType getInstructionType() const { return instructionType; }
    OperandVec* getOperandVec() const { return operandVec; }
    void setOperandVec(OperandVec* operands) { operandVec = operands; }
    int64_t getInstructionSizeInt() const { return instructionSize; }
    void setInstructionSizeInt(int64_t size) { instructionSize = size; }
    int64_t getLocationCounterInt() const { return locationCounter; }
    void setLocationCounter(int64_t lc) {
        locationCounter = lc;
        located = true;
    }
    // Whether the layout has reached the statement and given it its location.
    bool isLocated() const { return located; }
    const std::string& getSectionName() const { return nameOf(sectionNameNumber); }
    void setSectionName(const std::string& name) { sectionNameNumber = internName(name); }
    // The section name by its number in the node name table (ASMNode::internName).
    uint32_t getSectionNameNumber() const { return sectionNameNumber; }
    void setSectionNameNumber(uint32_t number) { sectionNameNumber = number; }
    uint64_t getElementSize() const { return elementSize; }
    void setElementSize(uint64_t size) { elementSize = size; }
    void setAssemblerInstruction(bool flag) { assemblerInstructionFlag = flag; }
    bool isAssemblerInstruction() const { return assemblerInstructionFlag; }
    void setCsect(bool flag) { csectFlag = flag; }
    bool isCsect() const { return csectFlag; }
    bool isTranslated() const { return translated; }
    void setTranslated(bool flag) { translated = flag; }

private:
    // The small fields first, packed behind the node's location (a statement node per
    // statement adds up).
    DataType typeAttribute = I_TYPE_NONE;
    InstructionType instructionType;
    bool translated = false;
    bool assemblerInstructionFlag = false;
    bool csectFlag = false;
    bool located = false;
    uint32_t sectionNameNumber = EMPTY_NAME_NUMBER; // interned
    Word* name;
    Word* opcode;
    OperandVec* operandVec;
    int64_t instructionSize;
    int64_t locationCounter = 0;
    uint64_t elementSize = 0;
};

// Only plain values and pointers to pooled objects: the pool need not destroy it.
template <>
inline constexpr bool poolMayForget<Instruction> = true;

} // namespace tavix::assembler
