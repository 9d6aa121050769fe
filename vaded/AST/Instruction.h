/*
 * Holds one statement of the tree as pointers to its name, operation word and operands. Deleting
 * an instruction does not free these three; release() frees them first and then the instruction.
 */
#pragma once
// One statement: optional name, operation word, optional operands.
#include <string>
#include <vector>

#include "vaded/AST/Name.h"
#include "vaded/AST/Node.h"
#include "vaded/AST/Opcode.h"
#include "vaded/AST/Operand.h"

namespace tavix_vaded {

class Instruction : public Node {
public:
    Instruction(Node* node, Name* name, Opcode* opcode, OperandList* operand_list)
        : Node(node), name_(name), opcode_(opcode), operand_list_(operand_list)
    {
    }

    Name* GetName() const { return name_; }
    Opcode* GetOpcode() const { return opcode_; }
    OperandList* GetOperandList() const { return operand_list_; }

    void SetSupported(bool yes_or_no) { is_supported_ = yes_or_no; }
    bool IsSupported() const { return is_supported_; }

    std::string toString();
    void accept(Visitor* v);

private:
    Name* name_;
    Opcode* opcode_;
    OperandList* operand_list_;
    // Until SetSupported(true) is called, the statement is written with IS_SUPPORTED="NO".
    bool is_supported_ = false;
};

// Instructions of a program, in the order added.
using InstructionList = std::vector<Instruction*>;

} // namespace tavix_vaded
