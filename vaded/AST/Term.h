#pragma once
// A term of an expression: a value, a literal or an attribute reference.
#include <string>
#include <vector>

#include "vaded/AST/Node.h"

namespace tavix_vaded {

class Term : public Node {
public:
    enum TermType { VALUE = 0, LITERAL = 1, ATTRIBUTE_REFERENCE = 2 };

    Term(Node* node, TermType type) : Node(node), type_(type) {}

    TermType GetType() const { return type_; }
    virtual std::string toString() = 0;

    // Calls visit(Term*); the visitor picks the concrete class by GetType().
    void accept(Visitor* v);

protected:
    TermType type_;
};

// Terms of an expression or of one part of a data operand, in source order.
using TermList = std::vector<Term*>;

} // namespace tavix_vaded
