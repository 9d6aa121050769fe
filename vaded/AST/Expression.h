#pragma once
// One expression of an operand: a plain term sequence or a data operand.
#include <string>
#include <vector>

#include "vaded/AST/Node.h"

namespace tavix_vaded {

class Expression : public Node {
public:
    enum ExpressionType { NORMAL = 0, DATA = 1 };

    Expression(Node* node, ExpressionType type) : Node(node), type_(type) {}

    ExpressionType GetType() const { return type_; }
    virtual std::string toString() = 0;

    // Calls visit(Expression*); the visitor picks the class by GetType().
    void accept(Visitor* v);

protected:
    ExpressionType type_;
};

// Expressions of one operand; a member may be null.
using ExpressionList = std::vector<Expression*>;

} // namespace tavix_vaded
