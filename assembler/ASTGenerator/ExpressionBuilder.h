#pragma once
// Expression nodes of the grammar: terms, arithmetic, attribute references.
#include "assembler/AST/ArithmeticExpression.h"
#include "assembler/AST/SimpleExpression.h"

namespace tavix::assembler {

class Token;

// A term standing for `token`, positioned at it.
SimpleExpression* makeTerm(SimpleExpression::SimpleType type, Token* token);

// A DECIMAL term on a new token positioned at `position`: the value the grammar supplies
// for an omitted part ("0", "1").
SimpleExpression* makeDefaultTerm(const char* digits, const ASMNode* position);

// left <op> right, positioned at the left operand.
ArithmeticExpression* makeBinary(ArithmeticExpression::ArithmeticType type, Expression* left, Expression* right);

// +operand or -operand, positioned at the sign.
ArithmeticExpression* makeUnary(ArithmeticExpression::ArithmeticType type, Token* sign, Expression* operand);

// L'symbol, positioned at the attribute token.
Expression* makeLengthAttribute(Token* attribute, Token* symbol);

// A QUOTED_STRING token with its enclosing quotes removed (in place).
Token* stripQuotes(Token* quoted);

} // namespace tavix::assembler
