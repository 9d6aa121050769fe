/*
 * Builds SET statements in two forms, single value or list, and nulls the pointer of the other
 * form so that readers can tell which one applies.
 */
#include "preprocessor/AST/SetInstruction.h"

namespace tavix::preprocessor {

SetInstruction::SetInstruction(Node* position, SetInstType type, IdentVarExpression* target, Expression* source)
    : ProcInstruction(position, PROC_TYPE_SET), SetKind(type), Target(target), Source(source), SourceVec(nullptr) {}

SetInstruction::SetInstruction(Node* position, SetInstType type, IdentVarExpression* target, ExprVec* sourceVec)
    : ProcInstruction(position, PROC_TYPE_SET), SetKind(type), Target(target), Source(nullptr),
      SourceVec(sourceVec) {}

} // namespace tavix::preprocessor
