/*
 * Builds terms and gives access to their text, which lives in a pooled Token. A term may have no
 * token: reading then yields an empty string, and writing makes a token.
 */
#include "assembler/AST/SimpleExpression.h"

#include "assembler/AST/NodePool.h"
#include "assembler/AST/Token.h"

namespace tavix::assembler {

SimpleExpression::SimpleExpression(const ASMNode* node, SimpleType simpleType, Token* token, Expression* subExpr)
    : Expression(node, SIMPLE), simpleType(simpleType), token(token), subExpr(subExpr) {}

SimpleExpression::SimpleExpression(std::string data)
    : Expression(SIMPLE, std::string(), 0, 0, 0),
      simpleType(OPTION),
      token(newNode<Token>(std::move(data))),
      subExpr(nullptr) {}

namespace {

// Outlives the calls that return a reference to it.
const std::string noText;

} // namespace

const std::string& SimpleExpression::getSimpleString() const {
    return token != nullptr ? token->getString() : noText;
}

void SimpleExpression::setSimpleString(std::string text) {
    if (token == nullptr) {
        token = newNode<Token>(this, std::move(text));
        return;
    }
    // Changes the token in place, so any other holder of this token sees the new text.
    token->setData(std::move(text));
}

} // namespace tavix::assembler
