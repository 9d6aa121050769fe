#include "preprocessor/Resource/SYS/YREGS.h"

#include "preprocessor/AST/DataDecl.h"
#include "preprocessor/Resource/SYS/RegisterEquates.h"

namespace tavix::preprocessor {

YREGS::YREGS(MCallInstruction* call) : SystemMacro("YREGS", call) {}

void YREGS::resolveOperand() {}

void YREGS::loadGBLVars() {
    addGlobalDataDecl(DATA_DECL_A, "&REGS", 1);
}

// The equates once a run: &REGS records that they were made (a later call would define
// R0 to R15 again).
void YREGS::createInstructions(Interpreter* /*ip*/) {
    DataDecl* made = findGlobalDataDecl("&REGS");
    if (made != nullptr && made->loadData() != nullptr && made->loadData()->AData == 1)
        return;
    setGlobalDataDecl(DATA_DECL_A, "&REGS", 1, "1");
    addRegisterEquates(*this, "R");
}

} // namespace tavix::preprocessor
