/*
 * Builds a logic node and copies it with its operand trees; an absent operand stays absent in the
 * copy.
 */
#include "preprocessor/AST/LogicExpression.h"

#include "preprocessor/AST/ExprClone.h"

namespace tavix::preprocessor {

LogicExpression::LogicExpression(Node* position, LogicExprType type, Expression* left, Expression* right)
    : Expression(position, EXPR_LOGIC), LogicType(type), Left(left), Right(right) {}

LogicExpression* LogicExpression::clone() {
    return new LogicExpression(this, LogicType, cloneOrNone(Left), cloneOrNone(Right));
}

} // namespace tavix::preprocessor
