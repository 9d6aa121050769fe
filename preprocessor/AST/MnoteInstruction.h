/*
 * Declares the MNOTE statement node, which carries its message and severity as expressions that
 * the analyzer binds before they can be evaluated.
 */
#pragma once
// MnoteInstruction: MNOTE [severity|*,]message.

#include "preprocessor/AST/Expression.h"
#include "preprocessor/AST/ProcInstruction.h"

namespace tavix::preprocessor {

class MnoteInstruction : public ProcInstruction {
public:
    MnoteInstruction(Node* position, Expression* message, Expression* severity, bool isAstar,
                     IdentSeqExpression* label);

    IdentSeqExpression* getLabel() const { return Label; }
    Expression* getMessage() const { return Message; }
    Expression* getSeverity() const { return Severity; }
    // The severity was written as "*".
    bool getIsAstar() const { return IsAstar; }

private:
    IdentSeqExpression* Label;
    // May be null; the analyzer tests for that before binding names in it.
    Expression* Severity;
    bool IsAstar;
    Expression* Message;
};

} // namespace tavix::preprocessor
