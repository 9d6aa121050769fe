/*
 * Builds the OPSYN node from its subject and object; no sequence symbol reaches the base.
 */
#include "preprocessor/AST/OpsynInstruction.h"

namespace tavix::preprocessor {

OpsynInstruction::OpsynInstruction(Node* position, IdentExpression* subject, IdentOrdExpression* object)
    : ProcInstruction(position, PROC_TYPE_OPSYN), Subject(subject), Object(object) {}

} // namespace tavix::preprocessor
