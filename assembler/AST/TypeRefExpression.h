#pragma once
// An attribute reference: attribute letter, quote, symbol.
#include <string>

#include "assembler/AST/Expression.h"
#include "assembler/AST/NodePool.h"
#include "common/CommDef.h"

namespace tavix::assembler {

class Token;

class TypeRefExpression : public Expression {
public:
    TypeRefExpression(const ASMNode* node, AttributeNotationType type, Token* symbol);
    ~TypeRefExpression() override = default;

    AttributeNotationType getAttrRefType() const { return attrRefType; }
    // The symbol's text; empty while the symbol is not set.
    const std::string& getSymbol() const;
    void setSymbol(Token* symbol) { token = symbol; }

private:
    AttributeNotationType attrRefType;
    Token* token;
};

// Only plain values and pointers to pooled objects: the pool need not destroy it.
template <>
inline constexpr bool poolMayForget<TypeRefExpression> = true;

} // namespace tavix::assembler
