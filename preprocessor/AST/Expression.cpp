/*
 * Tags each expression with its kind and copies trees by that tag. Since clone is not virtual, the
 * switch converts to the subclass and calls the clone declared there.
 */
#include "preprocessor/AST/Expression.h"

#include "preprocessor/AST/ASTError.h"
#include "preprocessor/AST/ArithExpression.h"
#include "preprocessor/AST/AttrExpression.h"
#include "preprocessor/AST/CharExpression.h"
#include "preprocessor/AST/ConcatExpression.h"
#include "preprocessor/AST/IdentExpression.h"
#include "preprocessor/AST/LitExpression.h"
#include "preprocessor/AST/LogicExpression.h"
#include "preprocessor/AST/RelationalExpression.h"

namespace tavix::preprocessor {

Expression::Expression(Node* position, ExprType type) : Node(position), Type(type) {}

Expression* Expression::clone() {
    // The tag must match the object's real class, as static_cast checks nothing. A subclass listed
    // here needs its own clone; without one the call would land back in this function and recurse
    // endlessly.
    switch (Type) {
    case EXPR_CHAR: return static_cast<CharExpression*>(this)->clone();
    case EXPR_ARITH: return static_cast<ArithExpression*>(this)->clone();
    case EXPR_RELATION: return static_cast<RelationalExpression*>(this)->clone();
    case EXPR_LOGIC: return static_cast<LogicExpression*>(this)->clone();
    case EXPR_CONCAT: return static_cast<ConcatExpression*>(this)->clone();
    case EXPR_ATTR: return static_cast<AttrExpression*>(this)->clone();
    case EXPR_IDENT: return static_cast<IdentExpression*>(this)->clone();
    case EXPR_LITERAL: return static_cast<LitExpression*>(this)->clone();
    default:
        reportASTError("impossible");
        return nullptr;
    }
}

} // namespace tavix::preprocessor
