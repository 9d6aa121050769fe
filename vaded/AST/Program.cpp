/*
 * Hands the whole program to a visitor as the tree's root.
 */
#include "vaded/AST/Program.h"

#include "vaded/Codegen/Visitor.h"

namespace tavix_vaded {

void Program::accept(Visitor* v)
{
    v->visit(this);
}

} // namespace tavix_vaded
