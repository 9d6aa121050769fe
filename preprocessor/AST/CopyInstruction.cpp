/*
 * Builds the COPY node; the label goes to the base class alone and is not kept here.
 */
#include "preprocessor/AST/CopyInstruction.h"

namespace tavix::preprocessor {

CopyInstruction::CopyInstruction(Node* position, const std::string& member, IdentVarExpression* memberVar,
                                 IdentSeqExpression* label)
    : ProcInstruction(position, PROC_TYPE_COPY, label), Member(member), MemberVar(memberVar) {}

} // namespace tavix::preprocessor
