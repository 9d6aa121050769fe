/*
 * Keeps a literal as text plus a tag for its form; the text is not evaluated here.
 */
#pragma once
// LitExpression: a self-defining term or a quoted string.

#include <string>

#include "preprocessor/AST/Expression.h"

namespace tavix::preprocessor {

enum LitExprType : int32_t {
    LIT_TYPE_NONE = 0,
    LIT_TYPE_NUMERIC = 1,
    LIT_TYPE_QUOTE_NONE = 2,
    LIT_TYPE_QUOTE_B = 3,
    LIT_TYPE_QUOTE_C = 4,
    LIT_TYPE_QUOTE_X = 5,
    LIT_TYPE_QUOTE_G = 6,
};

class LitExpression : public Expression {
public:
    LitExpression(Node* position, LitExprType type, const std::string& data);

    // Hides Expression::getType: through an Expression pointer the same call gives EXPR_LITERAL.
    // setType leaves that base tag alone.
    LitExprType getType() const { return LitType; }
    void setType(LitExprType type) { LitType = type; }
    const std::string& getData() const { return Data; }

    LitExpression* clone();

private:
    LitExprType LitType;
    std::string Data;
};

} // namespace tavix::preprocessor
