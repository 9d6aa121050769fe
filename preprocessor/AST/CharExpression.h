/*
 * Keeps a quoted string together with the unevaluated expressions that repeat it or cut a
 * substring from it. Evaluation happens elsewhere, through the getters.
 */
#pragma once
// CharExpression: a quoted string with optional duplication factor and substring.

#include "preprocessor/AST/Expression.h"
#include "preprocessor/AST/LitExpression.h"

namespace tavix::preprocessor {

class CharExpression : public Expression {
public:
    // The defaults describe a plain string: a null duplicate means no factor was given, and null
    // subscripts mean no substring.
    CharExpression(Node* position, LitExpression* body, Expression* duplicate = nullptr,
                   Expression* subscriptStart = nullptr, Expression* subscriptLen = nullptr,
                   bool isAstar = false);

    LitExpression* getBody() const { return Body; }
    Expression* getDuplicate() const { return Duplicate; }
    Expression* getSubscriptStart() const { return SubscriptStart; }
    Expression* getSubscriptLen() const { return SubscriptLen; }
    // The substring length was written as "*".
    bool getIsAstar() const { return IsAstar; }

    CharExpression* clone();

private:
    LitExpression* Body;
    Expression* Duplicate;
    Expression* SubscriptStart;
    Expression* SubscriptLen;
    bool IsAstar;
};

} // namespace tavix::preprocessor
