/*
 * Marks the statement as INST_TYPE_PROC in the base and keeps the finer kind here.
 */
#include "preprocessor/AST/ProcInstruction.h"

namespace tavix::preprocessor {

ProcInstruction::ProcInstruction(Node* position, ProcInstType type, IdentSeqExpression* sequenceSymbol)
    : Instruction(position, INST_TYPE_PROC, sequenceSymbol), ProcKind(type) {}

} // namespace tavix::preprocessor
