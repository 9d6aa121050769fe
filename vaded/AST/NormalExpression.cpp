/*
 * Writes a plain expression as one XML element with its terms in list order, and hands the node to
 * a visitor. Null lists and null terms add nothing.
 */
#include "vaded/AST/NormalExpression.h"

#include "vaded/Codegen/Visitor.h"

namespace tavix_vaded {

std::string NormalExpression::toString()
{
    std::string text = "<EXPRESSION LOC=\"" + GetLocString() + "\">";
    if (term_list_ != nullptr)
        for (Term* term : *term_list_)
            if (term != nullptr)
                text += term->toString();
    return text + "</EXPRESSION>";
}

void NormalExpression::accept(Visitor* v)
{
    v->visit(this);
}

} // namespace tavix_vaded
