/*
 * Writes the return from a CICS program: the return label, the call of DFHEAI0 and the restore of
 * the caller's registers.
 */
#include "preprocessor/Resource/DFHEIRET.h"

namespace tavix::preprocessor {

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
    // The macro call's label lands on a zero-length halfword, so branches to it reach the load
    // below.
    addDataInstruction(LABEL, "DS", "0H");
    // Fetches the caller's save area address that DFHEIENT stored; LM below restores from it.
    addInstruction("", "L", "13,DFHEISA-DFHEISTG+4(,DFHEIPLR)");
    addInstruction("", "SR", "1,1");
    addInstruction("", "L", "15,=V(DFHEAI0)");
    addInstruction("", "BALR", "14,15");
    addInstruction("", "LM", "14,12,12(13)");
    addInstruction("", "BR", "14");
    addInstruction("", "LTORG", "");
    addInstruction("", "DS", "0H");
}

} // namespace tavix::preprocessor
