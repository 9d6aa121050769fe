/*
 * Emits five sets of sixteen register equates, 80 statements, guarded by a global switch.
 * loadGBLVars declares the switch before createInstructions tests it, and a call that finds it on
 * adds nothing.
 */
#include "preprocessor/Resource/SYS/ASMDREG.h"

#include "preprocessor/AST/DataDecl.h"
#include "preprocessor/Resource/SYS/RegisterEquates.h"

namespace tavix::preprocessor {

ASMDREG::ASMDREG(MCallInstruction* call) : SystemMacro("ASMDREG", call) {}

void ASMDREG::resolveOperand() {}

void ASMDREG::loadGBLVars() {
    addGlobalDataDecl(DATA_DECL_B, "&ASMDRG1", 1);
}

void ASMDREG::createInstructions(Interpreter* /*ip*/) {
    DataDecl* defined = findGlobalDataDecl("&ASMDRG1");
    if (defined != nullptr && defined->loadData() != nullptr && defined->loadData()->BData)
        return;
    // Element 1 is the only one declared; the text "1" is stored as true.
    setGlobalDataDecl(DATA_DECL_B, "&ASMDRG1", 1, "1");
    for (const char* prefix : {"R", "FR", "VR", "CR", "AR"})
        addRegisterEquates(*this, prefix);
}

} // namespace tavix::preprocessor
