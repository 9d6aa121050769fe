#pragma once
// Helpers of the grammar actions (VadedParser.yy): typed views of the
// untyped semantic values, token texts, term lists and the syntax-error
// report.
#include <cstdint>
#include <memory>
#include <string>

#include "vaded/AST/AST.h"
#include "vaded/AST/Release.h"
#include "vaded/Parser/VadedFactory.h"
#include "vaded/Parser/VadedParser.hh"
#include "vaded/Parser/VadedScanner.h"

namespace tavix_vaded {

// A node holding the location of a span (begin to end, end one past the last
// character), for the node constructors, which copy it.
class SpanNode {
public:
    explicit SpanNode(const location& loc);
    Node* get() { return &node_; }

private:
    Node node_;
};

// The location node of a span, alive until the end of the full expression.
#define AT(loc) (SpanNode(loc).get())

inline OperandList* operands(void* v) { return static_cast<OperandList*>(v); }
inline Expression* expr(void* v) { return static_cast<Expression*>(v); }
inline TermList* terms(void* v) { return static_cast<TermList*>(v); }
inline Term* term(void* v) { return static_cast<Term*>(v); }

// Values taken from the parser's stack are set to null there, so that a
// failure later in the action (std::bad_alloc) frees nothing twice.

// The text of a token; the token's string is freed.
std::string take(void*& token);
// Frees the text of a token the action does not keep.
void drop(void*& token);

// A list of the one term.
TermList* termList(Term* first);

Operand* emptyOperand();
NormalExpression* emptyExpression();

// The operand field written as one quoted string: one operand, one
// expression, one STRING value, all at the string's location.
OperandList* quotedOperandField(const location& at, void*& token);

// [DECIMAL value] of a duplication factor or modifier number.
TermList* decimalList(const location& at, void*& token);
// [STRING value] of a data type.
TermList* typeList(const location& at, void*& token);

// A unary operator put in front of its operand's terms.
TermList* prefixOperator(const location& at, void*& operatorToken, void*& list);
// left, operator, right as one list: left's, with right's terms moved in.
TermList* joinOperator(void*& left, const location& at, void*& operatorToken, void*& right);
// first's terms, then second's, as one list: first's, with second's moved in.
TermList* concat(void*& first, void*& second);

// The kind of an attribute prefix, carried as a semantic value.
inline void* attributeValue(AttributeReference::AttributeType type)
{
    return reinterpret_cast<void*>(static_cast<intptr_t>(type));
}
inline AttributeReference::AttributeType attributeType(void* v)
{
    return static_cast<AttributeReference::AttributeType>(reinterpret_cast<intptr_t>(v));
}

// Syntax error: location and message on standard error, record (code 1006).
void reportSyntaxError(const location& loc, const std::string& message);

} // namespace tavix_vaded
