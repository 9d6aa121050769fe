/*
 * Builds the AIF node and its operands, and walks the operand list through the same null guards
 * for both ends.
 */
#include "preprocessor/AST/AifInstruction.h"

#include "preprocessor/AST/ListGuard.h"

namespace tavix::preprocessor {

AifOperand::AifOperand(Node* position, Expression* condition, IdentSeqExpression* target)
    : Node(position), Condition(condition), Target(target) {}

AifInstruction::AifInstruction(Node* position, IdentSeqExpression* label, AifOperandVec* operandVec)
    : ProcInstruction(position, PROC_TYPE_AIF, label), Label(label), OperandVec(operandVec) {}

// A null vector counts as 0 and is not reported, unlike the two iterator calls below.
size_t AifInstruction::getOperandVecSize() const { return OperandVec != nullptr ? OperandVec->size() : 0; }

AifOperandVecIt AifInstruction::getOperandVecBegin() { return guardedBegin(OperandVec); }

AifOperandVecIt AifInstruction::getOperandVecEnd() { return guardedEnd(OperandVec); }

} // namespace tavix::preprocessor
