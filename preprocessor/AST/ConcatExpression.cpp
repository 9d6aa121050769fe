/*
 * Builds concatenation nodes and copies them recursively.
 */
#include "preprocessor/AST/ConcatExpression.h"

#include "preprocessor/AST/ExprClone.h"

namespace tavix::preprocessor {

ConcatExpression::ConcatExpression(Node* position, Expression* operand1, Expression* operand2)
    : Expression(position, EXPR_CONCAT), Operand1(operand1), Operand2(operand2) {}

ConcatExpression* ConcatExpression::clone() {
    // Both operand subtrees are cloned, so later changes to the copy's operands leave this node
    // alone.
    return new ConcatExpression(this, cloneOrNone(Operand1), cloneOrNone(Operand2));
}

} // namespace tavix::preprocessor
