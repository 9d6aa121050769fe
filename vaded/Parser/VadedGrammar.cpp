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
    std::unique_ptr<std::string> text(static_cast<std::string*>(std::exchange(token, nullptr)));
    return text ? std::move(*text) : std::string();
}

void drop(void*& token)
{
    delete static_cast<std::string*>(std::exchange(token, nullptr));
}

Operand* emptyOperand()
{
    return new Operand(nullptr, nullptr);
}

NormalExpression* emptyExpression()
{
    return new NormalExpression(nullptr, nullptr);
}

OperandList* quotedOperandField(const location& at, void*& token)
{
    auto* value = new Value(AT(at), Value::STRING, take(token));
    auto* expression = new NormalExpression(AT(at), new TermList{value});
    return new OperandList{new Operand(AT(at), new ExpressionList{expression})};
}

TermList* decimalList(const location& at, void*& token)
{
    return new TermList{new Value(AT(at), Value::DECIMAL, take(token))};
}

TermList* typeList(const location& at, void*& token)
{
    return new TermList{new Value(AT(at), Value::STRING, take(token))};
}

TermList* prefixOperator(const location& at, void*& operatorToken, void*& list)
{
    TermList* operand = terms(list);
    operand->insert(operand->begin(), nullptr);
    operand->front() = new Value(AT(at), Value::OPERATOR, take(operatorToken));
    return terms(std::exchange(list, nullptr));
}

TermList* joinOperator(void*& left, const location& at, void*& operatorToken, void*& right)
{
    TermList* joined = terms(left);
    const TermList* second = terms(right);
    joined->reserve(joined->size() + 1 + second->size());
    joined->push_back(new Value(AT(at), Value::OPERATOR, take(operatorToken)));
    joined->insert(joined->end(), second->begin(), second->end());
    delete terms(std::exchange(right, nullptr));
    return terms(std::exchange(left, nullptr));
}

TermList* concat(void*& first, void*& second)
{
    TermList* joined = terms(first);
    joined->insert(joined->end(), terms(second)->begin(), terms(second)->end());
    delete terms(std::exchange(second, nullptr));
    return terms(std::exchange(first, nullptr));
}

void reportSyntaxError(const location& loc, const std::string& message)
{
    std::cerr << loc << " : " << message << std::endl;
    const std::string file = loc.begin.filename ? *loc.begin.filename : std::string();
    tavix::preprocessor::ErrorInformation record(message, 1006, file, loc.begin.line, loc.begin.column, loc.end.line,
                                                 loc.end.column);
    tavix::preprocessor::ErrorInformationPool::GetInstance()->AddErrorInformation(record);
}

} // namespace tavix_vaded
