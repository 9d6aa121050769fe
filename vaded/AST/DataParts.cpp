/*
 * Turns the parts of a data operand or literal into XML, appended to the text the caller has
 * begun.
 */
#include "vaded/AST/DataParts.h"

namespace tavix_vaded {

void DataParts::appendText(std::string& text) const
{
    struct Part {
        const char* tag;
        TermList* terms;
    };
    const Part parts[] = {
        {"DUPLICATION_FACTOR", duplication_factor_},
        {"DATA_TYPE", data_type_},
        {"PROGRAM_TYPE", program_type_},
        {"LENGTH", length_},
        {"SCALE", scale_},
        {"EXPONENT", exponent_},
        {"NOMINAL_VALUE", nominal_value_},
    };
    for (const Part& part : parts) {
        // A null part leaves no tags at all, while a list that is present but empty still gives an
        // opening and a closing tag.
        if (part.terms == nullptr)
            continue;
        text += std::string("<") + part.tag + ">";
        for (Term* term : *part.terms)
            if (term != nullptr)
                text += term->toString();
        text += std::string("</") + part.tag + ">";
    }
}

} // namespace tavix_vaded
