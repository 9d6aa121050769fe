/*
 * Delegates the whole expansion to DFHCSAD through the interpreter and takes the text of that call
 * as its Output.
 */
#include "preprocessor/Resource/CICS/DFHCSADS.h"

#include "preprocessor/Interpreter/Interpreter.h"

namespace tavix::preprocessor {

DFHCSADS::DFHCSADS(MCallInstruction* call) : SystemMacro("DFHCSADS", call) {}

void DFHCSADS::initLocalVars() {}

void DFHCSADS::resolveOperand() {}

void DFHCSADS::loadGBLVars() {}

void DFHCSADS::createInstructions(Interpreter* ip)
{
    Output = ip->runMacroCall("", "DFHCSAD", "TYPE=DSECT");
}

} // namespace tavix::preprocessor
