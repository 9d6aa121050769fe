/*
 * Builds quoted-string nodes and copies them with all their optional parts.
 */
#include "preprocessor/AST/CharExpression.h"

#include "preprocessor/AST/ExprClone.h"

namespace tavix::preprocessor {

CharExpression::CharExpression(Node* position, LitExpression* body, Expression* duplicate,
                               Expression* subscriptStart, Expression* subscriptLen, bool isAstar)
    : Expression(position, EXPR_CHAR), Body(body), Duplicate(duplicate), SubscriptStart(subscriptStart),
      SubscriptLen(subscriptLen), IsAstar(isAstar) {}

CharExpression* CharExpression::clone() {
    // Body goes through its own clone to stay a LitExpression; the other parts may be null, and
    // IsAstar must be carried over by hand.
    return new CharExpression(this, Body != nullptr ? Body->clone() : nullptr, cloneOrNone(Duplicate),
                              cloneOrNone(SubscriptStart), cloneOrNone(SubscriptLen), IsAstar);
}

} // namespace tavix::preprocessor
