/*
 * Writes a data operand as one XML element around its parts, and hands the node to a visitor.
 */
#include "vaded/AST/DataExpression.h"

#include "vaded/Codegen/Visitor.h"

namespace tavix_vaded {

std::string DataExpression::toString()
{
    std::string text = "<DATA_EXPRESSION LOC=\"" + GetLocString() + "\">";
    parts_.appendText(text);
    return text + "</DATA_EXPRESSION>";
}

void DataExpression::accept(Visitor* v)
{
    v->visit(this);
}

} // namespace tavix_vaded
