#pragma once
// A binary or unary arithmetic operation.
#include <cstdint>

#include "assembler/AST/Expression.h"
#include "assembler/AST/NodePool.h"

namespace tavix::assembler {

class ArithmeticExpression : public Expression {
public:
    enum ArithmeticType : int32_t {
        ADD = 0,
        SUBTRACT = 1,
        MULTIPLY = 2,
        DIVIDE = 3,
        UNARY_PLUS = 4,
        UNARY_MINUS = 5,
    };

    // Unary forms: the operand is left, right is null.
    ArithmeticExpression(const ASMNode* node, ArithmeticType arithmeticType, Expression* left, Expression* right);
    ~ArithmeticExpression() override = default;

    ArithmeticType getArithmeticType() const { return arithmeticType; }
    Expression* getLeft() const { return left; }
    Expression* getRight() const { return right; }

private:
    ArithmeticType arithmeticType;
    Expression* left;
    Expression* right;
};

// Only plain values and pointers to pooled objects: the pool need not destroy it.
template <>
inline constexpr bool poolMayForget<ArithmeticExpression> = true;

} // namespace tavix::assembler
