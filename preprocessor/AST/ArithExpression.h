/*
 * Describes one arithmetic operation as an operator code and up to two operand subtrees, so nested
 * nodes form a whole formula.
 */
#pragma once
// ArithExpression: binary or unary arithmetic operator.

#include "preprocessor/AST/Expression.h"

namespace tavix::preprocessor {

// Codes 1 and 2 are the unary operators and 3 to 6 the binary ones; for example, ARITH_MIN (4)
// takes two operands.
enum ArithExprType : int32_t {
    ARITH_NONE = 0,
    ARITH_UPLS = 1,
    ARITH_UMIN = 2,
    ARITH_PLS = 3,
    ARITH_MIN = 4,
    ARITH_MUL = 5,
    ARITH_DIV = 6,
};

class ArithExpression : public Expression {
public:
    // operand2 is none for ARITH_UPLS and ARITH_UMIN.
    ArithExpression(Node* position, ArithExprType type, Expression* operand1, Expression* operand2);

    ArithExprType getType() const { return ArithType; }
    Expression* getOperand1() const { return Operand1; }
    Expression* getOperand2() const { return Operand2; }

    ArithExpression* clone();

private:
    ArithExprType ArithType;
    Expression* Operand1;
    Expression* Operand2;
};

} // namespace tavix::preprocessor
