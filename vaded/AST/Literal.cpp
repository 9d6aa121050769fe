/*
 * Writes a literal as one XML element around its parts, and hands the node to a visitor.
 */
#include "vaded/AST/Literal.h"

#include "vaded/Codegen/Visitor.h"

namespace tavix_vaded {

std::string Literal::toString()
{
    std::string text = "<LITERAL LOC=\"" + GetLocString() + "\">";
    parts_.appendText(text);
    return text + "</LITERAL>";
}

void Literal::accept(Visitor* v)
{
    v->visit(this);
}

} // namespace tavix_vaded
