/*
 * Builds an operand that only points to its expressions and qualifier and frees neither.
 */
#include "assembler/AST/Operand.h"

namespace tavix::assembler {

Operand::Operand(const ASMNode* node, OperandType operandType, ExpressionVec* expressionVec,
                 SimpleExpression* qualifier)
    : ASMNode(node), operandType(operandType), expressionVec(expressionVec), qualifier(qualifier) {}

} // namespace tavix::assembler
