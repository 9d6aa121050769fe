/*
 * Writes an attribute reference as XML, with the term it is taken of nested inside, and hands the
 * node to a visitor.
 */
#include "vaded/AST/AttributeReference.h"

#include <iterator>

#include "vaded/Codegen/Visitor.h"

namespace tavix_vaded {

const char* AttributeReference::TypeName(AttributeType type)
{
    static const char* const names[] = {"LENGTH", "INTEGER", "SCALE"};
    const auto index = static_cast<unsigned>(type);
    // A type outside the table, such as 3, gives an empty string instead of a read past the array.
    return index < std::size(names) ? names[index] : "";
}

std::string AttributeReference::toString()
{
    std::string text = std::string("<ATTRIBUTE_REFERENCE TYPE=\"") + TypeName(type_) + "\" LOC=\"" + GetLocString() + "\">";
    if (term_ != nullptr)
        text += term_->toString();
    return text + "</ATTRIBUTE_REFERENCE>";
}

void AttributeReference::accept(Visitor* v)
{
    v->visit(this);
}

} // namespace tavix_vaded
