/*
 * Hands an expression to a visitor as its base class.
 */
#include "vaded/AST/Expression.h"

#include "vaded/Codegen/Visitor.h"

namespace tavix_vaded {

void Expression::accept(Visitor* v)
{
    v->visit(this);
}

} // namespace tavix_vaded
