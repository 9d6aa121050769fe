/*
 * Builds literals and copies them with their present kind, including one changed through setType.
 */
#include "preprocessor/AST/LitExpression.h"

namespace tavix::preprocessor {

LitExpression::LitExpression(Node* position, LitExprType type, const std::string& data)
    : Expression(position, EXPR_LITERAL), LitType(type), Data(data) {}

LitExpression* LitExpression::clone() { return new LitExpression(this, LitType, Data); }

} // namespace tavix::preprocessor
