#pragma once
// Base of the operand expressions.
#include <cstdint>
#include <string>

#include "assembler/AST/ASMNode.h"
#include "assembler/AST/NodePool.h"

namespace tavix::assembler {

class Expression : public ASMNode {
public:
    enum ExpressionType : int32_t {
        SIMPLE = 0,
        ARITHMETIC = 1,
        DATA = 2,
        TYPE_REF = 3,
        EMPTY = 4,
    };

    Expression(const ASMNode* node, ExpressionType expressionType);
    Expression(ExpressionType expressionType, std::string fileName, uint32_t lineNo, uint32_t charPos,
               uint32_t length);
    ~Expression() override = default;

    ExpressionType getExpressionTypeEnum() const { return expressionType; }

private:
    ExpressionType expressionType;
};

// Only plain values and pointers to pooled objects: the pool need not destroy it.
template <>
inline constexpr bool poolMayForget<Expression> = true;

} // namespace tavix::assembler
