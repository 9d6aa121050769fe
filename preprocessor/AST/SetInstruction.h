#pragma once
// SetInstruction: SETA, SETB, SETC with one value or a list of values.

#include "preprocessor/AST/Expression.h"
#include "preprocessor/AST/IdentExpression.h"
#include "preprocessor/AST/ProcInstruction.h"

namespace tavix::preprocessor {

enum SetInstType : int32_t {
    SET_TYPE_NONE = 0,
    SET_TYPE_A = 1,
    SET_TYPE_B = 2,
    SET_TYPE_C = 3,
};

class SetInstruction : public ProcInstruction {
public:
    SetInstruction(Node* position, SetInstType type, IdentVarExpression* target, Expression* source);
    SetInstruction(Node* position, SetInstType type, IdentVarExpression* target, ExprVec* sourceVec);

    SetInstType getType() const { return SetKind; }
    IdentVarExpression* getTarget() const { return Target; }
    // The single value; none in the list form.
    Expression* getSource() const { return Source; }
    // The values of the list form; none otherwise.
    ExprVec* getSourceVec() const { return SourceVec; }

private:
    SetInstType SetKind;
    IdentVarExpression* Target;
    Expression* Source;
    ExprVec* SourceVec;
};

} // namespace tavix::preprocessor
