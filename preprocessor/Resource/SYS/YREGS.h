#pragma once
// YREGS: R0 to R15 as EQU statements on every call; &REGS records that it ran.
#include <string>

#include "preprocessor/Resource/SystemMacro.h"

namespace tavix::preprocessor {

class YREGS : public SystemMacro {
public:
    explicit YREGS(MCallInstruction* call);

    void resolveOperand() override;
    void loadGBLVars() override;
    void initLocalVars() override {}
    void createInstructions(Interpreter* ip) override;
};

} // namespace tavix::preprocessor
