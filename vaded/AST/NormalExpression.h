#pragma once
// A plain expression: its values and operators in source order, without
// parentheses.
#include <string>

#include "vaded/AST/Expression.h"
#include "vaded/AST/Term.h"

namespace tavix_vaded {

class NormalExpression final : public Expression {
public:
    NormalExpression(Node* node, TermList* term_list) : Expression(node, NORMAL), term_list_(term_list) {}

    TermList* GetTermList() const { return term_list_; }

    std::string toString() override;
    void accept(Visitor* v);

private:
    TermList* term_list_;
};

} // namespace tavix_vaded
