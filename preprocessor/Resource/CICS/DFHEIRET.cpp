/*
 * Writes the return sequence that undoes DFHEIENT's entry: the caller's save area address comes
 * back from DFHEISA, DFHEAI0 is called with register 1 zero, and the caller's registers are
 * reloaded.
 */
#include "preprocessor/Resource/CICS/DFHEIRET.h"

#include "preprocessor/Resource/StatementRows.h"

namespace tavix::preprocessor {

namespace {

// After the return point: back to the caller through DFHEAI0.
const StatementRow ReturnSequence[] = {
    {"", "L", "13,DFHEISA-DFHEISTG+4(,DFHEIPLR)", false},
    {"", "SR", "1,1", false},
    {"", "L", "15,=V(DFHEAI0)", false},
    {"", "BALR", "14,15", false},
    {"", "LM", "14,12,12(13)", false},
    {"", "BR", "14", false},
    {"", "LTORG", "", false},
    {"", "DS", "0H", false},
};

} // namespace

DFHEIRET::DFHEIRET(MCallInstruction* call) : SystemMacro("DFHEIRET", call) {}

void DFHEIRET::initLocalVars() {}

void DFHEIRET::resolveOperand()
{
    resolveOperands({{"&RCREG", &kRCREG}, {"&LITERALS", &kLITERALS}}, MaxPositional);
}

void DFHEIRET::loadGBLVars()
{
    addGlobalDataDecl(DATA_DECL_C, "&DFHEICS", 1);
    for (const char* name : {"&DFHEIMX", "&DFHEIDB", "&DFHEIRS", "&DFHEILE"})
        addGlobalDataDecl(DATA_DECL_B, name, 1);
}

void DFHEIRET::createInstructions(Interpreter* /*ip*/)
{
    addDataInstruction(LABEL, "DS", "0H");
    // The load of register 13 comes first because LM restores from the caller's save area. LTORG
    // follows the branch, so control does not run into the literals.
    addStatementRows(*this, ReturnSequence);
}

} // namespace tavix::preprocessor
