#pragma once
// AgoInstruction: plain or computed AGO.

#include <vector>

#include "preprocessor/AST/Expression.h"
#include "preprocessor/AST/ProcInstruction.h"

namespace tavix::preprocessor {

typedef std::vector<IdentSeqExpression*> IdentSeqList;
typedef IdentSeqList::iterator IdentSeqListIt;

class AgoInstruction : public ProcInstruction {
public:
    // eval: the index of a computed AGO, none for a plain one.
    AgoInstruction(Node* position, IdentSeqExpression* label, IdentSeqList* targetList, Expression* eval);

    IdentSeqExpression* getLabel() const { return Label; }
    Expression* getEval() const { return Eval; }

    size_t getTargetListSize() const;
    // Without a list: "Null Reference" report and an empty range.
    IdentSeqListIt getTargetListBegin();
    IdentSeqListIt getTargetListEnd();

private:
    IdentSeqExpression* Label;
    IdentSeqList* TargetList;
    Expression* Eval;
};

} // namespace tavix::preprocessor
