/*
 * Represents an ANOP, which carries nothing but a label that other statements can name as a
 * target.
 */
#pragma once
// AnopInstruction: ANOP.

#include "preprocessor/AST/ProcInstruction.h"

namespace tavix::preprocessor {

class AnopInstruction : public ProcInstruction {
public:
    AnopInstruction(Node* position, IdentSeqExpression* label);

    IdentSeqExpression* getLabel() const { return Label; }

private:
    IdentSeqExpression* Label;
};

} // namespace tavix::preprocessor
