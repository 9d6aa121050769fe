/*
 * Writes the name field as XML, with nothing between the tags when the value is null, and hands it
 * to a visitor.
 */
#include "vaded/AST/Name.h"

#include "vaded/Codegen/Visitor.h"

namespace tavix_vaded {

std::string Name::toString()
{
    return "<NAME LOC=\"" + GetLocString() + "\">" + (value_ != nullptr ? value_->toString() : std::string()) +
           "</NAME>";
}

void Name::accept(Visitor* v)
{
    v->visit(this);
}

} // namespace tavix_vaded
