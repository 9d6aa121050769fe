/*
 * Builds attribute references and copies them deeply.
 */
#include "preprocessor/AST/AttrExpression.h"

namespace tavix::preprocessor {

AttrExpression::AttrExpression(Node* position, AttrType type, IdentExpression* reference, LitExpression* literal)
    : Expression(position, EXPR_ATTR), AttrKind(type), Reference(reference), Literal(literal) {}

AttrExpression* AttrExpression::clone() {
    // Each pointer is tested before it is cloned, because one of the two is null in a well-formed
    // node.
    return new AttrExpression(this, AttrKind, Reference != nullptr ? Reference->clone() : nullptr,
                              Literal != nullptr ? Literal->clone() : nullptr);
}

} // namespace tavix::preprocessor
