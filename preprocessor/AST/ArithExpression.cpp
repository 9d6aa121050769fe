/*
 * Builds arithmetic nodes and copies them with their operand subtrees.
 */
#include "preprocessor/AST/ArithExpression.h"

#include "preprocessor/AST/ExprClone.h"

namespace tavix::preprocessor {

ArithExpression::ArithExpression(Node* position, ArithExprType type, Expression* operand1, Expression* operand2)
    : Expression(position, EXPR_ARITH), ArithType(type), Operand1(operand1), Operand2(operand2) {}

ArithExpression* ArithExpression::clone() {
    // Passing this as the position node gives the copy its place; an absent second operand stays
    // absent.
    return new ArithExpression(this, ArithType, cloneOrNone(Operand1), cloneOrNone(Operand2));
}

} // namespace tavix::preprocessor
