/*
 * Writes an operand as one XML element around its expressions, and hands the node to a visitor. An
 * operand with a null list gives an empty element.
 */
#include "vaded/AST/Operand.h"

#include "vaded/Codegen/Visitor.h"

namespace tavix_vaded {

std::string Operand::toString()
{
    std::string text = "<OPERAND LOC=\"" + GetLocString() + "\">";
    if (expression_list_ != nullptr)
        for (Expression* expression : *expression_list_)
            if (expression != nullptr)
                text += expression->toString();
    return text + "</OPERAND>";
}

void Operand::accept(Visitor* v)
{
    v->visit(this);
}

} // namespace tavix_vaded
