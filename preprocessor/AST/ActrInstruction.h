/*
 * Holds an ACTR statement as a label and an unevaluated count expression, which readers fetch
 * through the getters; nothing is computed here.
 */
#pragma once
// ActrInstruction: ACTR count.

#include "preprocessor/AST/Expression.h"
#include "preprocessor/AST/ProcInstruction.h"

namespace tavix::preprocessor {

class ActrInstruction : public ProcInstruction {
public:
    ActrInstruction(Node* position, IdentSeqExpression* label, Expression* eval);

    IdentSeqExpression* getLabel() const { return Label; }
    Expression* getEval() const { return Eval; }

private:
    IdentSeqExpression* Label;
    Expression* Eval;
};

} // namespace tavix::preprocessor
