#pragma once
// ContainsVarInstruction: a statement made of a variable symbol alone.

#include "preprocessor/AST/IdentExpression.h"
#include "preprocessor/AST/Instruction.h"

namespace tavix::preprocessor {

class ContainsVarInstruction : public Instruction {
public:
    ContainsVarInstruction(Node* position, IdentVarExpression* ident);

    IdentVarExpression* getIdent() const { return Ident; }

private:
    IdentVarExpression* Ident;
};

} // namespace tavix::preprocessor
