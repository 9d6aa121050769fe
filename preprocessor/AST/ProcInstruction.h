/*
 * Declares the common base whose kind tag separates the conditional-assembly statements, so that
 * code holding a base pointer can choose the matching subclass.
 */
#pragma once
// ProcInstruction: base of the conditional-assembly statements.

#include "preprocessor/AST/IdentExpression.h"
#include "preprocessor/AST/Instruction.h"

namespace tavix::preprocessor {

enum ProcInstType : int32_t {
    PROC_TYPE_NONE = 0,
    PROC_TYPE_SET = 1,
    PROC_TYPE_ACTR = 2,
    PROC_TYPE_AGO = 3,
    PROC_TYPE_AIF = 4,
    PROC_TYPE_ANOP = 5,
    PROC_TYPE_MCALL = 6,
    PROC_TYPE_MEXIT = 7,
    PROC_TYPE_MNOTE = 8,
    PROC_TYPE_SETAF = 9,
    PROC_TYPE_SETCF = 10,
    PROC_TYPE_OPSYN = 11,
    PROC_TYPE_COPY = 12,
};

class ProcInstruction : public Instruction {
public:
    // The null default serves statements that pass no label, such as SET and OPSYN.
    ProcInstruction(Node* position, ProcInstType type, IdentSeqExpression* sequenceSymbol = nullptr);

    ProcInstType getType() const { return ProcKind; }

private:
    ProcInstType ProcKind;
};

} // namespace tavix::preprocessor
