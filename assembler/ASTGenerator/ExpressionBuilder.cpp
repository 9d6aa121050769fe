/*
 * Allocates the expression nodes from the node pool and links them by pointer to the tokens and
 * operands they are given. Each node takes its source position from one of these parts.
 */
#include "assembler/ASTGenerator/ExpressionBuilder.h"

#include <string>

#include "assembler/AST/NodePool.h"
#include "assembler/AST/Token.h"
#include "assembler/AST/TypeRefExpression.h"

namespace tavix::assembler {

SimpleExpression* makeTerm(SimpleExpression::SimpleType type, Token* token)
{
    return newNode<SimpleExpression>(token, type, token, nullptr);
}

SimpleExpression* makeDefaultTerm(const char* digits, const ASMNode* position)
{
    return makeTerm(SimpleExpression::DECIMAL, newNode<Token>(position, std::string(digits)));
}

ArithmeticExpression* makeBinary(ArithmeticExpression::ArithmeticType type, Expression* left, Expression* right)
{
    return newNode<ArithmeticExpression>(left, type, left, right);
}

ArithmeticExpression* makeUnary(ArithmeticExpression::ArithmeticType type, Token* sign, Expression* operand)
{
    // The missing second operand is stored as null, so code that walks arithmetic nodes must allow
    // for it.
    return newNode<ArithmeticExpression>(sign, type, operand, nullptr);
}

Expression* makeLengthAttribute(Token* attribute, Token* symbol)
{
    auto* reference = newNode<TypeRefExpression>(attribute, I_ATTR_LENGTH, nullptr);
    reference->setSymbol(symbol);
    return reference;
}

Token* stripQuotes(Token* quoted)
{
    const std::string& text = quoted->getString();
    // Drops the first and last character without checking that they are quotes: 'AB' has four
    // characters and becomes the two from index 1. Texts shorter than two stay as they are, which
    // keeps the subtraction from wrapping around.
    if (text.size() >= 2) {
        quoted->setData(text.substr(1, text.size() - 2));
    }
    return quoted;
}

} // namespace tavix::assembler
