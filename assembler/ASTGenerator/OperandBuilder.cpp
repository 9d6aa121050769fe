/*
 * Builds operands and the pooled lists that hold them. The machine forms differ in how many
 * expressions they hold and share one helper, while option operands carry no qualifier. The list
 * functions return the list they were given or made, so the result of one call can be passed to
 * the next append.
 */
#include "assembler/ASTGenerator/OperandBuilder.h"

#include "assembler/AST/NodePool.h"
#include "assembler/AST/Operand.h"
#include "assembler/AST/SimpleExpression.h"
#include "assembler/ASTGenerator/ExpressionBuilder.h"

namespace tavix::assembler {

namespace {

Operand* makeMachineOperand(OperandType type, SimpleExpression* qualifier, const ASMNode* position,
                            ExpressionVec* expressions)
{
    return newNode<Operand>(position, type, expressions, qualifier);
}

// A qualifier stands before the first expression, so the operand starts there when one is present.
const ASMNode* qualifiedPosition(SimpleExpression* qualifier, Expression* e1)
{
    return qualifier != nullptr ? static_cast<const ASMNode*>(qualifier) : e1;
}

} // namespace

// Positioned at the expression even when there is a qualifier, unlike the two longer forms.
Operand* makeOperandE(SimpleExpression* qualifier, Expression* e)
{
    return makeMachineOperand(I_OPER_E, qualifier, e, makeExpressionList(e));
}

// Both expressions enter the list as given; a null one is not replaced by a default term.
Operand* makeOperandEE(SimpleExpression* qualifier, Expression* e1, Expression* e2)
{
    return makeMachineOperand(I_OPER_EE, qualifier, qualifiedPosition(qualifier, e1), makeExpressionList({e1, e2}));
}

Operand* makeOperandEEE(SimpleExpression* qualifier, Expression* e1, Expression* e2, Expression* e3)
{
    // An omitted middle part becomes a decimal 0 at e1, so the list has three entries and e3 stays
    // at index 2.
    Expression* middle = e2 != nullptr ? e2 : makeDefaultTerm("0", e1);
    return makeMachineOperand(I_OPER_EEE, qualifier, qualifiedPosition(qualifier, e1),
                              makeExpressionList({e1, middle, e3}));
}

Operand* makeOptionOperand(const ASMNode* position, ExpressionVec* expressions)
{
    return newNode<Operand>(position, I_OPER_OPTION, expressions, nullptr);
}

Operand* makeOptionOperand(Expression* e)
{
    return makeOptionOperand(e, makeExpressionList(e));
}

// Yields one operand: outer A with inner B and C gives the single list A, B, C. The pointers are
// copied and the inner list is left unchanged; it must not be null.
Operand* makeGroupedOptionOperand(Expression* outer, ExpressionVec* inner)
{
    ExpressionVec* expressions = makeExpressionList(outer);
    expressions->insert(expressions->end(), inner->begin(), inner->end());
    return makeOptionOperand(outer, expressions);
}

// Wraps the string in three layers: a quoted term, an option operand around it, and a list of that
// one operand.
OperandVec* makeTextOperand(Token* string)
{
    return makeOperandList(makeOptionOperand(makeTerm(SimpleExpression::QUOTED_STRING, string)));
}

namespace {

// Room for the usual few operands at once, so that a statement's list is not moved.
constexpr size_t usualOperandCount = 3;

} // namespace

OperandVec* makeOperandList(Operand* first)
{
    auto* operands = newNode<OperandVec>();
    // Reserves without adding elements: the size is still 0 here, and a fourth operand makes the
    // vector grow.
    operands->reserve(usualOperandCount);
    operands->push_back(first);
    return operands;
}

OperandVec* appendOperand(OperandVec* operands, Operand* operand)
{
    operands->push_back(operand);
    return operands;
}

// Yields one operand per expression: outer A with inner B and C gives three operands, where
// makeGroupedOptionOperand() gives one. Each is positioned at its own expression, and an empty
// inner list leaves just the outer one.
OperandVec* makeSeparateOptionOperands(Expression* outer, ExpressionVec* inner)
{
    OperandVec* operands = makeOperandList(makeOptionOperand(outer));
    for (Expression* e : *inner) {
        operands->push_back(makeOptionOperand(e));
    }
    return operands;
}

ExpressionVec* makeExpressionList(Expression* first)
{
    auto* expressions = newNode<ExpressionVec>();
    expressions->push_back(first);
    return expressions;
}

// Keeps the given order and any null entries, so an expression's index in the list matches its
// place in the call.
ExpressionVec* makeExpressionList(std::initializer_list<Expression*> expressions)
{
    auto* list = newNode<ExpressionVec>();
    list->reserve(expressions.size());
    list->insert(list->end(), expressions.begin(), expressions.end());
    return list;
}

// Changes the list in place, so every holder of the pointer sees the added expression.
ExpressionVec* appendExpression(ExpressionVec* expressions, Expression* expression)
{
    expressions->push_back(expression);
    return expressions;
}

} // namespace tavix::assembler
