#pragma once
// Helpers of the grammar actions (TavixPreParser.yy): typed views of the
// untyped semantic values, list building, macro-call operand lists and
// sublists, DC/DS operands and the syntax-error report.
#include <cstdint>
#include <memory>
#include <string>

#include "preprocessor/AST/AST.h"
#include "preprocessor/Parser/TavixPreFactory.h"
#include "preprocessor/Parser/TavixPreParser.hh"
#include "preprocessor/Parser/TavixPreScanner.h"

namespace tavix::preprocessor {

// 1 while a macro-call operand list is a leading comma alone.
extern int32_t commaAsArgIndicator;

using PreLocation = TavixPreParser::location_type;

// The position node of a span, alive until the end of the full expression
// (constructors copy it).
#define AT(loc) (std::unique_ptr<Node>(makeNode(loc)).get())

inline Instruction* inst(void* v) { return static_cast<Instruction*>(v); }
inline Expression* expr(void* v) { return static_cast<Expression*>(v); }
inline ExprVec* exprs(void* v) { return static_cast<ExprVec*>(v); }
inline LitExpression* lit(void* v) { return static_cast<LitExpression*>(v); }
inline IdentExpression* ident(void* v) { return static_cast<IdentExpression*>(v); }
inline IdentOrdExpression* ord(void* v) { return static_cast<IdentOrdExpression*>(v); }
inline IdentVarExpression* var(void* v) { return static_cast<IdentVarExpression*>(v); }
inline IdentSeqExpression* seq(void* v) { return static_cast<IdentSeqExpression*>(v); }
inline IdentSeqList* seqs(void* v) { return static_cast<IdentSeqList*>(v); }
inline AifOperandVec* aifs(void* v) { return static_cast<AifOperandVec*>(v); }
inline DeclItemList* items(void* v) { return static_cast<DeclItemList*>(v); }
inline MacroParamList* params(void* v) { return static_cast<MacroParamList*>(v); }
inline MacroParamValue* value(void* v) { return static_cast<MacroParamValue*>(v); }

// The text of a token; the token's string is freed.
std::string take(void* token);
// Frees the text of a token the action does not read.
void drop(void* token);

template <typename List>
void* listOf(void* item)
{
    auto* list = new List;
    list->push_back(static_cast<typename List::value_type>(item));
    return list;
}

template <typename List>
void* append(void* list, void* item)
{
    static_cast<List*>(list)->push_back(static_cast<typename List::value_type>(item));
    return list;
}

// &X(subscripts) SETx values: the single-source form for one value.
Instruction* subscriptedSet(Node* position, SetInstType type, IdentVarExpression* target, ExprVec* subscripts,
                            ExprVec* sources);

// Macro-call operands.
void resetArgumentIndicator();
void* leadingComma(const PreLocation& comma);
void* joinArguments(void* list, const PreLocation& comma, void* following);
void* trailingComma(void* list, const PreLocation& comma);
void* commaBefore(const PreLocation& comma, void* list);
// The keyword of a keyword argument: "&" and the symbol, unbound.
IdentVarExpression* keywordOf(const PreLocation& at, void* symbolToken);
// A new value at `position`: `head` followed by the text of `tail`.
MacroParamValue* prefixed(Node* position, const std::string& head, MacroParamValue* tail);
// The sublist written in parentheses around `content`.
MacroParamValue* sublist(Node* position, MacroParamValue* content);
// `left`,`right` inside parentheses: the items collected so far.
MacroParamValue* collect(Node* position, MacroParamValue* left, MacroParamValue* right);

// DC and DS.
void* typeValue(DCOperandType type, void* token);
DCOperandType dcType(void* v);
void* dcOperand(Node* position, void* duplication, DCOperandType type, void* length, void* scale, void* exponent,
                void* nominal);
void* namedDCDS(void* operand, const std::string& name, DCDSType type);

// "file:line.column" with the end as far as it differs from the begin.
std::string locationText(const PreLocation& loc);
// Message on standard error and an error record (code 1006).
void reportSyntaxError(const PreLocation& loc, const std::string& message);

} // namespace tavix::preprocessor
