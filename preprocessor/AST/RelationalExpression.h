/*
 * Declares a comparison node made of an operator kind and two operand expressions, in which the
 * analyzer binds names on both sides.
 */
#pragma once
// RelationalExpression: comparison GT, LT, EQ, GE, LE, NE.

#include "preprocessor/AST/Expression.h"

namespace tavix::preprocessor {

enum RelExprType : int32_t {
    REL_OP_NONE = 0,
    REL_OP_GT = 1,
    REL_OP_LT = 2,
    REL_OP_EQ = 3,
    REL_OP_GE = 4,
    REL_OP_LE = 5,
    REL_OP_NE = 6,
};

class RelationalExpression : public Expression {
public:
    RelationalExpression(Node* position, RelExprType type, Expression* left, Expression* right);

    RelExprType getType() const { return RelType; }
    Expression* getLeft() const { return Left; }
    Expression* getRight() const { return Right; }

    // Returns a newly allocated node that the caller has to manage.
    RelationalExpression* clone();

private:
    RelExprType RelType;
    // Either operand may be null; the analyzer skips an absent one.
    Expression* Left;
    Expression* Right;
};

} // namespace tavix::preprocessor
