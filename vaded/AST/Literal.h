#pragma once
// A literal term (=F'1'): the parts of a data operand after the "=".
#include <string>

#include "vaded/AST/DataParts.h"
#include "vaded/AST/Term.h"

namespace tavix_vaded {

class Literal : public Term {
public:
    Literal(Node* node, TermList* duplication_factor, TermList* data_type, TermList* program_type, TermList* length,
            TermList* scale, TermList* exponent, TermList* nominal_value)
        : Term(node, LITERAL),
          parts_{duplication_factor, data_type, program_type, length, scale, exponent, nominal_value}
    {
    }

    TermList* GetDuplicationFactor() const { return parts_.duplication_factor_; }
    TermList* GetDataType() const { return parts_.data_type_; }
    TermList* GetProgramType() const { return parts_.program_type_; }
    TermList* GetLength() const { return parts_.length_; }
    TermList* GetScale() const { return parts_.scale_; }
    TermList* GetExponent() const { return parts_.exponent_; }
    TermList* GetNominalValue() const { return parts_.nominal_value_; }

    std::string toString() override;
    void accept(Visitor* v);

private:
    DataParts parts_;
};

} // namespace tavix_vaded
