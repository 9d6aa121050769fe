#pragma once
// One operand of a statement.
#include "assembler/AST/ASMNode.h"
#include "assembler/AST/NodeContainers.h"
#include "assembler/AST/NodePool.h"
#include "common/CommDef.h"

namespace tavix::assembler {

class SimpleExpression;

class Operand : public ASMNode {
public:
    Operand(const ASMNode* node, OperandType operandType, ExpressionVec* expressionVec, SimpleExpression* qualifier);
    ~Operand() override = default;

    ExpressionVec* getExpressionVec() const { return expressionVec; }
    OperandType getOperandType() const { return operandType; }
    // The USING qualifier written before the operand; null when absent.
    SimpleExpression* getQualifier() const { return qualifier; }

private:
    OperandType operandType;
    ExpressionVec* expressionVec;
    SimpleExpression* qualifier;
};

// Only plain values and pointers to pooled objects: the pool need not destroy it.
template <>
inline constexpr bool poolMayForget<Operand> = true;

} // namespace tavix::assembler
