/*
 * Closes the dynamic storage that DFHEISTG opens, so that DFHEIENT's length constant
 * DFHEIEND-DFHEISTG covers the fields in between.
 */
#include "preprocessor/Resource/CICS/DFHEIEND.h"

namespace tavix::preprocessor {

DFHEIEND::DFHEIEND(MCallInstruction* call) : SystemMacro("DFHEIEND", call) {}

void DFHEIEND::initLocalVars() {}

void DFHEIEND::resolveOperand() {}

void DFHEIEND::loadGBLVars()
{
    addGlobalDataDecl(DATA_DECL_B, "&DFHPRML", 1);
    addGlobalDataDecl(DATA_DECL_B, "&DFHEIDL", 1);
    addGlobalDataDecl(DATA_DECL_A, "&DFHMAX", 1);
}

void DFHEIEND::createInstructions(Interpreter* /*ip*/)
{
    addInstruction("DFHEISTG", "DSECT", "");
    // An ORG without operand moves to the highest location used so far, even if the source had
    // stepped back.
    addInstruction("", "ORG", "");
    // Zero length: the label reserves no storage.
    addDataInstruction("DFHEIEND", "DS", "0X");
}

} // namespace tavix::preprocessor
