#pragma once
// OpsynInstruction: subject OPSYN [object].

#include "preprocessor/AST/ProcInstruction.h"

namespace tavix::preprocessor {

class OpsynInstruction : public ProcInstruction {
public:
    // object none: the subject word is deleted.
    OpsynInstruction(Node* position, IdentExpression* subject, IdentOrdExpression* object);

    IdentExpression* getSubject() const { return Subject; }
    IdentOrdExpression* getObject() const { return Object; }

private:
    IdentExpression* Subject;
    IdentOrdExpression* Object;
};

} // namespace tavix::preprocessor
