#include "preprocessor/Resource/SYS/SPLEVEL.h"

namespace tavix::preprocessor {

SPLEVEL::SPLEVEL(MCallInstruction* call) : SystemMacro("SPLEVEL", call) {}

void SPLEVEL::resolveOperand() {
    resolveOperands({{"&SET", &kSET}}, 0);
}

// A character &SYSSPLV only when the source has none; the open code always
// declares it arithmetic, so references keep reading its level.
void SPLEVEL::loadGBLVars() {
    addGlobalDataDecl(DATA_DECL_C, "&SYSSPLV", 1);
}

void SPLEVEL::createInstructions(Interpreter* /*ip*/) {
    if (!LABEL.empty())
        addDataInstruction(LABEL, "DS", "0X");
    setGlobalDataDecl(DATA_DECL_C, "&SYSSPLV", 1, "6");
}

} // namespace tavix::preprocessor
