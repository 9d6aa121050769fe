#pragma once
// A literal term (=F'1'): the parts of a data operand after the "=".
#include <string>

#include "vaded/AST/DataParts.h"
#include "vaded/AST/Term.h"

namespace tavix_vaded {

class Literal final : public Term, public WithDataParts {
public:
    Literal(Node* node, TermList* duplication_factor, TermList* data_type, TermList* program_type, TermList* length,
            TermList* scale, TermList* exponent, TermList* nominal_value)
        : Term(node, LITERAL),
          WithDataParts({duplication_factor, data_type, program_type, length, scale, exponent, nominal_value})
    {
    }

    std::string toString() override;
    void accept(Visitor* v);
};

} // namespace tavix_vaded
