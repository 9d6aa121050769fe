/*
 * Builds comparison nodes and copies them together with their operands.
 */
#include "preprocessor/AST/RelationalExpression.h"

#include "preprocessor/AST/ExprClone.h"

namespace tavix::preprocessor {

RelationalExpression::RelationalExpression(Node* position, RelExprType type, Expression* left, Expression* right)
    : Expression(position, EXPR_RELATION), RelType(type), Left(left), Right(right) {}

// Passing this as the position builds the copy from this node's own source location.
RelationalExpression* RelationalExpression::clone() {
    return new RelationalExpression(this, RelType, cloneOrNone(Left), cloneOrNone(Right));
}

} // namespace tavix::preprocessor
