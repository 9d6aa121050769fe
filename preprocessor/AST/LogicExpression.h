/*
 * Represents a logical operation as an operator tag over two operand trees, which a reader
 * evaluates.
 */
#pragma once
// LogicExpression: AND, OR, XOR and NOT.

#include "preprocessor/AST/Expression.h"

namespace tavix::preprocessor {

enum LogicExprType : int32_t {
    LOGIC_NONE = 0,
    LOGIC_AND = 1,
    LOGIC_OR = 2,
    LOGIC_XOR = 3,
    LOGIC_NOT = 4,
};

class LogicExpression : public Expression {
public:
    // right is none for LOGIC_NOT.
    LogicExpression(Node* position, LogicExprType type, Expression* left, Expression* right);

    // Hides Expression::getType, so convert to this class before asking for the operator; the base
    // call gives EXPR_LOGIC.
    LogicExprType getType() const { return LogicType; }
    Expression* getLeft() const { return Left; }
    Expression* getRight() const { return Right; }

    LogicExpression* clone();

private:
    LogicExprType LogicType;
    Expression* Left;
    Expression* Right;
};

} // namespace tavix::preprocessor
