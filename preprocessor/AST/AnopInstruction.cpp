/*
 * Builds the ANOP node, whose single operand is its label.
 */
#include "preprocessor/AST/AnopInstruction.h"

namespace tavix::preprocessor {

AnopInstruction::AnopInstruction(Node* position, IdentSeqExpression* label)
    : ProcInstruction(position, PROC_TYPE_ANOP, label), Label(label) {}

} // namespace tavix::preprocessor
