/*
 * Declares the statement node for MEXIT, whose label goes to the base and is also kept for
 * getLabel().
 */
#pragma once
// MacroExitInstruction: MEXIT.

#include "preprocessor/AST/ProcInstruction.h"

namespace tavix::preprocessor {

class MacroExitInstruction : public ProcInstruction {
public:
    MacroExitInstruction(Node* position, IdentSeqExpression* label);

    IdentSeqExpression* getLabel() const { return Label; }

private:
    IdentSeqExpression* Label;
};

} // namespace tavix::preprocessor
