/*
 * Holds a call's name and parameter under EXPR_FUNCTION, a tag Expression::clone refuses.
 */
#include "preprocessor/AST/FuncExpression.h"

namespace tavix::preprocessor {

FuncExpression::FuncExpression(Node* position, const std::string& type, LitExpression* parameter)
    : Expression(position, EXPR_FUNCTION), FuncName(type), Parameter(parameter) {}

} // namespace tavix::preprocessor
