#pragma once
// A data operand of DC or DS: duplication factor, type, modifiers and
// nominal value.
#include <string>

#include "vaded/AST/DataParts.h"
#include "vaded/AST/Expression.h"

namespace tavix_vaded {

class DataExpression final : public Expression, public WithDataParts {
public:
    DataExpression(Node* node, TermList* duplication_factor, TermList* data_type, TermList* program_type,
                   TermList* length, TermList* scale, TermList* exponent, TermList* nominal_value)
        : Expression(node, DATA),
          WithDataParts({duplication_factor, data_type, program_type, length, scale, exponent, nominal_value})
    {
    }

    std::string toString() override;
    void accept(Visitor* v);
};

} // namespace tavix_vaded
