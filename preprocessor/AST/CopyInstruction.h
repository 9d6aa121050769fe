#pragma once
// CopyInstruction: COPY and ++INCLUDE.

#include <string>

#include "preprocessor/AST/ProcInstruction.h"

namespace tavix::preprocessor {

class CopyInstruction : public ProcInstruction {
public:
    // member: the literal name, empty when memberVar names the member.
    CopyInstruction(Node* position, const std::string& member, IdentVarExpression* memberVar,
                    IdentSeqExpression* label);

    const std::string& getMember() const { return Member; }
    IdentVarExpression* getMemberVar() const { return MemberVar; }

private:
    std::string Member;
    IdentVarExpression* MemberVar;
};

} // namespace tavix::preprocessor
