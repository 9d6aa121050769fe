/*
 * Builds the three kinds of symbol reference and copies them. Copying a variable symbol goes down
 * through its subscripts, each of which returns to Expression::clone, so nested subscripts are
 * copied too. Copies start with no target and have to be bound again.
 */
#include "preprocessor/AST/IdentExpression.h"

#include "preprocessor/AST/ASTError.h"
#include "preprocessor/AST/ListGuard.h"

namespace tavix::preprocessor {

IdentExpression::IdentExpression(Node* position, IdentType type, const std::string& data)
    : Expression(position, EXPR_IDENT), IdentKind(type), Data(data) {}

IdentExpression* IdentExpression::clone() {
    switch (IdentKind) {
    case EXPR_IDENT_ORD: return new IdentOrdExpression(this, Data);
    case EXPR_IDENT_SEQ: return new IdentSeqExpression(this, Data);
    // A variable symbol needs its own clone, since its subscripts are not reachable from this
    // base.
    case EXPR_IDENT_VAR: return static_cast<IdentVarExpression*>(this)->clone();
    default:
        reportASTError("impossible");
        return nullptr;
    }
}

IdentOrdExpression::IdentOrdExpression(Node* position, const std::string& data)
    : IdentExpression(position, EXPR_IDENT_ORD, data), Target(nullptr) {}

IdentOrdExpression* IdentOrdExpression::clone() { return new IdentOrdExpression(this, getData()); }

IdentSeqExpression::IdentSeqExpression(Node* position, const std::string& data)
    : IdentExpression(position, EXPR_IDENT_SEQ, data), Target(nullptr) {}

IdentSeqExpression* IdentSeqExpression::clone() { return new IdentSeqExpression(this, getData()); }

IdentVarExpression::IdentVarExpression(Node* position, const std::string& data, ExprVec* subscript)
    : IdentExpression(position, EXPR_IDENT_VAR, data), Subscript(subscript), Target(nullptr) {}

size_t IdentVarExpression::getSubscriptSize() const { return Subscript != nullptr ? Subscript->size() : 0; }

ExprVecIt IdentVarExpression::getSubscriptBegin() { return guardedBegin(Subscript); }

ExprVecIt IdentVarExpression::getSubscriptEnd() { return guardedEnd(Subscript); }

IdentVarExpression* IdentVarExpression::clone() {
    ExprVec* subscripts = nullptr;
    // The size test covers a null sequence and an empty one; both give a copy with no sequence.
    if (getSubscriptSize() > 0) {
        subscripts = new ExprVec();
        // A null entry stays in its place, so later subscripts keep their positions.
        for (Expression* sub : *Subscript) subscripts->push_back(sub != nullptr ? sub->clone() : nullptr);
    }
    return new IdentVarExpression(this, getData(), subscripts);
}

} // namespace tavix::preprocessor
