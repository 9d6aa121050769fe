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

} // namespace tavix_vaded
