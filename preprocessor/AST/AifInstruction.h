/*
 * Models an AIF as a labelled instruction over a vector of operand nodes, each pairing one
 * condition with one target. The vector keeps the operands in the order given, and readers walk it
 * from begin to end.
 */
#pragma once
// AifInstruction: AIF with its (condition)target operands.

#include <vector>

#include "preprocessor/AST/Expression.h"
#include "preprocessor/AST/ProcInstruction.h"

namespace tavix::preprocessor {

class AifOperand : public Node {
public:
    AifOperand(Node* position, Expression* condition, IdentSeqExpression* target);

    Expression* getCondition() const { return Condition; }
    IdentSeqExpression* getTarget() const { return Target; }

private:
    Expression* Condition;
    IdentSeqExpression* Target;
};

// The vector holds pointers, so copying it shares the operand nodes and does not duplicate them.
typedef std::vector<AifOperand*> AifOperandVec;
typedef AifOperandVec::iterator AifOperandVecIt;

class AifInstruction : public ProcInstruction {
public:
    AifInstruction(Node* position, IdentSeqExpression* label, AifOperandVec* operandVec);

    IdentSeqExpression* getLabel() const { return Label; }

    size_t getOperandVecSize() const;
    // Without a list: "Null Reference" report and an empty range.
    AifOperandVecIt getOperandVecBegin();
    AifOperandVecIt getOperandVecEnd();

private:
    IdentSeqExpression* Label;
    AifOperandVec* OperandVec;
};

} // namespace tavix::preprocessor
