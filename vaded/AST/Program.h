#pragma once
// The instructions of the preprocessed text, in line order.
#include "vaded/AST/Instruction.h"
#include "vaded/AST/Node.h"

namespace tavix_vaded {

class Program : public Node {
public:
    Program() = default;
    virtual ~Program() = default;

    void AddInstruction(Instruction* inst) { instruction_list_.push_back(inst); }
    const InstructionList& GetInstructionList() const { return instruction_list_; }
    // Forgets the instructions (their trees are not freed).
    void ClearInstructions() { instruction_list_.clear(); }

    void accept(Visitor* v);

private:
    InstructionList instruction_list_;
};

} // namespace tavix_vaded
