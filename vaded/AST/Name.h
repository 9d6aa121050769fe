#pragma once
// The name field of a statement.
#include <string>

#include "vaded/AST/Node.h"
#include "vaded/AST/Value.h"

namespace tavix_vaded {

class Name : public Node {
public:
    Name(Node* node, Value* value) : Node(node), value_(value) {}

    Value* GetValue() const { return value_; }

    std::string toString();
    void accept(Visitor* v);

private:
    Value* value_;
};

} // namespace tavix_vaded
