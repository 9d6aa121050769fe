/*
 * Writes the operation word as XML, with nothing between the tags when the value is null, and
 * hands it to a visitor.
 */
#include "vaded/AST/Opcode.h"

#include "vaded/Codegen/Visitor.h"

namespace tavix_vaded {

std::string Opcode::toString()
{
    return "<OPCODE LOC=\"" + GetLocString() + "\">" + (value_ != nullptr ? value_->toString() : std::string()) +
           "</OPCODE>";
}

void Opcode::accept(Visitor* v)
{
    v->visit(this);
}

} // namespace tavix_vaded
