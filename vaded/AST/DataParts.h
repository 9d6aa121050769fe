#pragma once
// The seven parts of a data operand or literal, each a term list that is
// null when the part is not written.
#include <string>

#include "vaded/AST/Term.h"

namespace tavix_vaded {

struct DataParts {
    TermList* duplication_factor_ = nullptr;
    TermList* data_type_ = nullptr;
    TermList* program_type_ = nullptr;
    TermList* length_ = nullptr;
    TermList* scale_ = nullptr;
    TermList* exponent_ = nullptr;
    TermList* nominal_value_ = nullptr;

    // Each present part as <PART>terms</PART>, in the order above.
    void appendText(std::string& text) const;
};

// Base of the nodes that carry the seven parts: data operands and literals.
class WithDataParts {
public:
    TermList* GetDuplicationFactor() const { return parts_.duplication_factor_; }
    TermList* GetDataType() const { return parts_.data_type_; }
    TermList* GetProgramType() const { return parts_.program_type_; }
    TermList* GetLength() const { return parts_.length_; }
    TermList* GetScale() const { return parts_.scale_; }
    TermList* GetExponent() const { return parts_.exponent_; }
    TermList* GetNominalValue() const { return parts_.nominal_value_; }
    const DataParts& GetParts() const { return parts_; }

protected:
    explicit WithDataParts(const DataParts& parts) : parts_(parts) {}
    ~WithDataParts() = default;

    DataParts parts_;
};

} // namespace tavix_vaded
