/*
 * Builds the ACTR node, handing the label to the base class as well.
 */
#include "preprocessor/AST/ActrInstruction.h"

namespace tavix::preprocessor {

ActrInstruction::ActrInstruction(Node* position, IdentSeqExpression* label, Expression* eval)
    : ProcInstruction(position, PROC_TYPE_ACTR, label), Label(label), Eval(eval) {}

} // namespace tavix::preprocessor
