/*
 * Builds attribute references, whose symbol may be set later and reads as an empty text until
 * then.
 */
#include "assembler/AST/TypeRefExpression.h"

#include "assembler/AST/Token.h"

namespace tavix::assembler {

TypeRefExpression::TypeRefExpression(const ASMNode* node, AttributeNotationType type, Token* symbol)
    : Expression(node, TYPE_REF), attrRefType(type), token(symbol) {}

namespace {

// Has static storage, so the reference getSymbol() returns outlives the call.
const std::string noText;

} // namespace

const std::string& TypeRefExpression::getSymbol() const {
    return token != nullptr ? token->getString() : noText;
}

} // namespace tavix::assembler
