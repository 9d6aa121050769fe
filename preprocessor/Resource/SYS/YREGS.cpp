#include "preprocessor/Resource/SYS/YREGS.h"

#include "preprocessor/Resource/SYS/RegisterEquates.h"

namespace tavix::preprocessor {

YREGS::YREGS(MCallInstruction* call) : SystemMacro("YREGS", call) {}

void YREGS::resolveOperand() {}

void YREGS::loadGBLVars() {
    addGlobalDataDecl(DATA_DECL_A, "&REGS", 1);
}

void YREGS::createInstructions(Interpreter* /*ip*/) {
    setGlobalDataDecl(DATA_DECL_A, "&REGS", 1, "1");
    addRegisterEquates(*this, "R");
}

} // namespace tavix::preprocessor
