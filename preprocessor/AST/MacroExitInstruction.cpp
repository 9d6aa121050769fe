/*
 * Builds the MEXIT node, giving its label to the base and keeping it too.
 */
#include "preprocessor/AST/MacroExitInstruction.h"

namespace tavix::preprocessor {

MacroExitInstruction::MacroExitInstruction(Node* position, IdentSeqExpression* label)
    : ProcInstruction(position, PROC_TYPE_MEXIT, label), Label(label) {}

} // namespace tavix::preprocessor
