#pragma once
// Clone of an optional sub-expression.

#include "preprocessor/AST/Expression.h"

namespace tavix::preprocessor {

inline Expression* cloneOrNone(Expression* expr) { return expr != nullptr ? expr->clone() : nullptr; }

} // namespace tavix::preprocessor
