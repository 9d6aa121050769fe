#pragma once
// A term: symbol, number, self-defining term, quoted string or option word.
#include <cstdint>
#include <string>
#include <utility>

#include "assembler/AST/Expression.h"
#include "assembler/AST/NodePool.h"

namespace tavix::assembler {

class Token;

class SimpleExpression : public Expression {
public:
    enum SimpleType : int32_t {
        EMPTY_SYMBOL = 0,
        ORDINARY_SYMBOL = 1,
        VARIABLE_SYMBOL = 2,
        SEQUENCE_SYMBOL = 3,
        LOCATION_COUNTER = 4,
        SYMBOL_ATTRIBUTE = 5,
        LITERAL = 6,
        DECIMAL = 7,
        HEXADECIMAL = 8,
        BINARY = 9,
        CHARACTER = 10,
        GRAPHIC = 11,
        QUOTED_STRING = 12,
        OPTION = 13,
    };

    SimpleExpression(const ASMNode* node, SimpleType simpleType, Token* token, Expression* subExpr);
    // An OPTION term on a new token, located at line 0.
    explicit SimpleExpression(std::string data);
    ~SimpleExpression() override = default;

    // The token's text; empty without a token.
    const std::string& getSimpleString() const;
    // Replaces the token's text; a term without a token gets a new one.
    void setSimpleString(std::string text);

    SimpleType getSimpleType() const { return simpleType; }
    Token* getToken() const { return token; }
    Expression* getSubExpr() const { return subExpr; }
    void setSubExpr(Expression* expression) { subExpr = expression; }

private:
    SimpleType simpleType; // first: fills the room left after the base's fields
    Token* token;
    Expression* subExpr;
};

// The expression as a term (its kind tells, no type query needed); null for any other
// kind of expression and for null.
inline const SimpleExpression* asSimpleExpression(const Expression* expression) {
    return expression != nullptr && expression->getExpressionTypeEnum() == Expression::SIMPLE
               ? static_cast<const SimpleExpression*>(expression)
               : nullptr;
}

// Only plain values and pointers to pooled objects: the pool need not destroy it.
template <>
inline constexpr bool poolMayForget<SimpleExpression> = true;

} // namespace tavix::assembler
