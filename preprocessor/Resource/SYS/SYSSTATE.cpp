#include "preprocessor/Resource/SYS/SYSSTATE.h"

namespace tavix::preprocessor {

SYSSTATE::SYSSTATE(MCallInstruction* call) : SystemMacro("SYSSTATE", call) {}

// ASCENV and the other keywords are read over: the environment is always P.
void SYSSTATE::resolveOperand() {
    resolveOperands({}, 0);
}

void SYSSTATE::loadGBLVars() {
    addGlobalDataDecl(DATA_DECL_C, "&SYSASCE", 1);
}

void SYSSTATE::createInstructions(Interpreter* /*ip*/) {
    if (!LABEL.empty())
        addDataInstruction(LABEL, "DS", "0X");
    setGlobalDataDecl(DATA_DECL_C, "&SYSASCE", 1, "P");
}

} // namespace tavix::preprocessor
