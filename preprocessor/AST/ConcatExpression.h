/*
 * Joins two operand subtrees in left-to-right order; a longer chain is expressed by nesting one
 * such node as an operand of another.
 */
#pragma once
// ConcatExpression: concatenation of two character expressions.

#include "preprocessor/AST/Expression.h"

namespace tavix::preprocessor {

class ConcatExpression : public Expression {
public:
    ConcatExpression(Node* position, Expression* operand1, Expression* operand2);

    Expression* getOperand1() const { return Operand1; }
    Expression* getOperand2() const { return Operand2; }

    ConcatExpression* clone();

private:
    Expression* Operand1;
    Expression* Operand2;
};

} // namespace tavix::preprocessor
