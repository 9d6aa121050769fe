#pragma once
// An attribute reference (L'X, I'X, S'X): the kind and the term it is taken of.
#include <string>

#include "vaded/AST/Term.h"

namespace tavix_vaded {

class AttributeReference final : public Term {
public:
    enum AttributeType { LENGTH = 0, INTEGER = 1, SCALE = 2 };

    AttributeReference(Node* node, AttributeType type, Term* term)
        : Term(node, ATTRIBUTE_REFERENCE), type_(type), term_(term)
    {
    }

    AttributeType GetType() const { return type_; }
    Term* GetTerm() const { return term_; }

    // "LENGTH", "INTEGER" or "SCALE".
    static const char* TypeName(AttributeType type);

    std::string toString() override;
    void accept(Visitor* v);

private:
    AttributeType type_;
    Term* term_;
};

} // namespace tavix_vaded
