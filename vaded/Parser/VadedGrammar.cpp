/*
 * Builds syntax-tree pieces for the grammar actions and records syntax errors. Token texts and
 * term lists arrive as untyped pointers in the parser's stack slots; a helper that takes one over
 * sets its slot to null and passes the used-up string or list to Recycled. Expressions are flat
 * term lists in which operators are Value terms among their operands. An error recorded here makes
 * VadedFactory::run write the error document in place of the inventory.
 */
#include "vaded/Parser/VadedGrammar.h"

#include <iostream>
#include <utility>

#include "preprocessor/Resource/ErrorInformationPool.h"

namespace tavix_vaded {

SpanNode::SpanNode(const location& loc)
    : node_(loc.begin.filename, loc.begin.line, loc.begin.column, loc.end.line, loc.end.column)
{
}

std::string take(void*& token)
{
    // The slot is cleared before anything else happens to the string. An empty slot gives an empty
    // text.
    auto* text = static_cast<std::string*>(std::exchange(token, nullptr));
    if (text == nullptr) {
        return std::string();
    }
    std::string taken = std::move(*text);
    Recycled<std::string>::give(text);
    return taken;
}

void drop(void*& token)
{
    Recycled<std::string>::give(static_cast<std::string*>(std::exchange(token, nullptr)));
}

TermList* termList(Term* first)
{
    TermList* list = Recycled<TermList>::make();
    list->push_back(first);
    return list;
}

Operand* emptyOperand()
{
    // Location and expression list are both null, unlike the operands quotedOperandField makes, so
    // code that reads the tree has to allow for that.
    return new Operand(nullptr, nullptr);
}

NormalExpression* emptyExpression()
{
    return new NormalExpression(nullptr, nullptr);
}

OperandList* quotedOperandField(const location& at, void*& token)
{
    // Built from the inside out: the value goes into a term list, that into an expression, then
    // into an expression list, an operand and the operand list.
    auto* value = new Value(AT(at), Value::STRING, take(token));
    auto* expression = new NormalExpression(AT(at), termList(value));
    return new OperandList{new Operand(AT(at), new ExpressionList{expression})};
}

TermList* decimalList(const location& at, void*& token)
{
    return termList(new Value(AT(at), Value::DECIMAL, take(token)));
}

TermList* typeList(const location& at, void*& token)
{
    return termList(new Value(AT(at), Value::STRING, take(token)));
}

TermList* prefixOperator(const location& at, void*& operatorToken, void*& list)
{
    TermList* operand = terms(list);
    // The place is made before the Value: if either step throws, the list is still in its slot and
    // gets freed from there. A list freed that way can have a null first term.
    operand->insert(operand->begin(), nullptr);
    operand->front() = new Value(AT(at), Value::OPERATOR, take(operatorToken));
    return terms(std::exchange(list, nullptr));
}

TermList* joinOperator(void*& left, const location& at, void*& operatorToken, void*& right)
{
    TermList* joined = terms(left);
    const TermList* second = terms(right);
    // Same order as in prefixOperator: room first, then the operator. With left [A], operator +
    // and right [B, *, C], the result is [A, +, B, *, C].
    joined->push_back(nullptr);
    joined->back() = new Value(AT(at), Value::OPERATOR, take(operatorToken));
    joined->insert(joined->end(), second->begin(), second->end());
    // For a moment both lists point to the same terms. Only the right list itself is given up
    // here; its terms now belong to the joined one.
    Recycled<TermList>::give(terms(std::exchange(right, nullptr)));
    return terms(std::exchange(left, nullptr));
}

TermList* concat(void*& first, void*& second)
{
    TermList* joined = terms(first);
    // The term pointers are copied first and the second slot is cleared afterwards, so an insert
    // that throws leaves both lists in their slots.
    joined->insert(joined->end(), terms(second)->begin(), terms(second)->end());
    Recycled<TermList>::give(terms(std::exchange(second, nullptr)));
    return terms(std::exchange(first, nullptr));
}

void reportSyntaxError(const location& loc, const std::string& message)
{
    std::cerr << loc << " : " << message << std::endl;
    const std::string file = loc.begin.filename ? *loc.begin.filename : std::string();
    // The record keeps the end column as one past the last character, while the line on standard
    // error shows the last column itself: a span from 10 to 13 prints as 10-12 and is recorded
    // with 13.
    tavix::preprocessor::ErrorInformation record(message, 1006, file, loc.begin.line, loc.begin.column, loc.end.line,
                                                 loc.end.column);
    tavix::preprocessor::ErrorInformationPool::GetInstance()->AddErrorInformation(record);
}

} // namespace tavix_vaded
