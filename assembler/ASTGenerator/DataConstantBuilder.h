#pragma once
// Operands of DC and DS and the constants of literals: type, modifiers, nominal values.
#include "assembler/AST/NodeContainers.h"
#include "common/CommDef.h"

namespace tavix::assembler {

class ASMNode;
class DataExpression;
class Expression;
class Operand;
class SimpleExpression;
class Token;

// The type term (a CHARACTER term on the type token); records the constant's DataType.
SimpleExpression* makeDataTypeTerm(Token* typeLetters);

// A length modifier of the given kind; records the kind for the operand.
Expression* makeLengthModifier(Expression* length, LengthModifierType kind);

// The operand's data expression, of the DataType and length-modifier kind recorded while
// it was read, positioned at `parent` (at the type term when null). An omitted (null)
// duplication factor becomes "1", an omitted length, scale or exponent "0", each a DECIMAL
// term positioned at the type term (the omitted ones of an operand share one term "0").
DataExpression* makeDataExpression(const ASMNode* parent, Expression* duplication, SimpleExpression* type,
                                   SimpleExpression* programType, Expression* length, Expression* scale,
                                   Expression* exponent, ExpressionVec* nominalValues);

// The nominal list of a quoted nominal value: one QUOTED_STRING term on the string, whose
// blanks are dropped when the constant's type only allows them for readability (X'40 20'
// is X'4020').
ExpressionVec* makeQuotedNominal(Token* string);

// e1(e2) in a nominal list: e2 becomes the sub-expression of the term e1.
SimpleExpression* attachSubExpression(SimpleExpression* term, Expression* subExpression);

// Operand(I_OPER_DATA, [data]) positioned at the data expression.
Operand* makeDataOperand(DataExpression* data);

} // namespace tavix::assembler
