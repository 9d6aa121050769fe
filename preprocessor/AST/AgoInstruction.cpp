/*
 * Builds the AGO node and gives access to its target list, which may be null.
 */
#include "preprocessor/AST/AgoInstruction.h"

#include "preprocessor/AST/ListGuard.h"

namespace tavix::preprocessor {

AgoInstruction::AgoInstruction(Node* position, IdentSeqExpression* label, IdentSeqList* targetList,
                               Expression* eval)
    : ProcInstruction(position, PROC_TYPE_AGO, label), Label(label), TargetList(targetList), Eval(eval) {}

// A null list gives 0 without a report, so callers can test the size before asking for iterators.
size_t AgoInstruction::getTargetListSize() const { return TargetList != nullptr ? TargetList->size() : 0; }

IdentSeqListIt AgoInstruction::getTargetListBegin() { return guardedBegin(TargetList); }

IdentSeqListIt AgoInstruction::getTargetListEnd() { return guardedEnd(TargetList); }

} // namespace tavix::preprocessor
