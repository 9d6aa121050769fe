#pragma once
// Operands: machine operands (e, e(e), e(e,e), e(,e), each optionally qualified) and the
// option operands of assembler instructions, with the lists that hold them.
#include <initializer_list>

#include "assembler/AST/NodeContainers.h"

namespace tavix::assembler {

class ASMNode;
class Operand;
class SimpleExpression;
class Token;

// e: [e]. Positioned at e; the qualifier (may be null) is the term written before the dot.
Operand* makeOperandE(SimpleExpression* qualifier, Expression* e);
// e1(e2): [e1, e2]. e1(e2,e3) and e1(,e3): [e1, e2, e3], with e2 null for the omitted
// middle, which becomes a DECIMAL "0" term positioned at e1. Positioned at the qualifier
// when there is one, else at e1.
Operand* makeOperandEE(SimpleExpression* qualifier, Expression* e1, Expression* e2);
Operand* makeOperandEEE(SimpleExpression* qualifier, Expression* e1, Expression* e2, Expression* e3);

// An option operand holding `expressions`, positioned at `position`.
Operand* makeOptionOperand(const ASMNode* position, ExpressionVec* expressions);
// An option operand holding e alone, positioned at e.
Operand* makeOptionOperand(Expression* e);
// One option operand holding outer followed by the inner expressions, positioned at outer.
Operand* makeGroupedOptionOperand(Expression* outer, ExpressionVec* inner);

// The operands of PUNCH and TITLE: one option operand holding the string as a QUOTED_STRING term.
OperandVec* makeTextOperand(Token* string);

OperandVec* makeOperandList(Operand* first);
OperandVec* appendOperand(OperandVec* operands, Operand* operand);
// One option operand per expression: outer first, then each inner one.
OperandVec* makeSeparateOptionOperands(Expression* outer, ExpressionVec* inner);

ExpressionVec* makeExpressionList(Expression* first);
// A list of a known length, in storage of that length (a list grown one by one leaves its
// outgrown storage in the pool).
ExpressionVec* makeExpressionList(std::initializer_list<Expression*> expressions);
ExpressionVec* appendExpression(ExpressionVec* expressions, Expression* expression);

} // namespace tavix::assembler
