/*
 * Builds the MNOTE node, giving the label to the base and keeping message, severity and star flag
 * as passed.
 */
#include "preprocessor/AST/MnoteInstruction.h"

namespace tavix::preprocessor {

MnoteInstruction::MnoteInstruction(Node* position, Expression* message, Expression* severity, bool isAstar,
                                   IdentSeqExpression* label)
    : ProcInstruction(position, PROC_TYPE_MNOTE, label), Label(label), Severity(severity), IsAstar(isAstar),
      Message(message) {}

} // namespace tavix::preprocessor
