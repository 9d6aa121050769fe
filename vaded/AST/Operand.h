#pragma once
// One operand: its expressions (several for the base-and-index forms).
#include <string>
#include <vector>

#include "vaded/AST/Expression.h"

namespace tavix_vaded {

class Operand : public Node {
public:
    // An empty operand has a null node and a null list.
    Operand(Node* node, ExpressionList* expression_list) : Node(node), expression_list_(expression_list) {}

    ExpressionList* GetExpressionList() const { return expression_list_; }

    std::string toString();
    void accept(Visitor* v);

private:
    ExpressionList* expression_list_;
};

// Operands of an instruction, in source order.
using OperandList = std::vector<Operand*>;

} // namespace tavix_vaded
