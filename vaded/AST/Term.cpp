/*
 * Hands a term to the visitor through the overload for Term.
 */
#include "vaded/AST/Term.h"

#include "vaded/Codegen/Visitor.h"

namespace tavix_vaded {

void Term::accept(Visitor* v)
{
    v->visit(this);
}

} // namespace tavix_vaded
