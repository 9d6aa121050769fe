/*
 * Builds the node for a statement that consists of one variable symbol.
 */
#include "preprocessor/AST/ContainsVarInstruction.h"

namespace tavix::preprocessor {

ContainsVarInstruction::ContainsVarInstruction(Node* position, IdentVarExpression* ident)
    : Instruction(position, INST_TYPE_CONTAINS_VAR), Ident(ident) {}

} // namespace tavix::preprocessor
