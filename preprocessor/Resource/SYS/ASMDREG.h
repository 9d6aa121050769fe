#pragma once
// ASMDREG: the general, floating-point, vector, control and access register names
// as EQU statements, on the first call of a run only (&ASMDRG1).
#include <string>

#include "preprocessor/Resource/SystemMacro.h"

namespace tavix::preprocessor {

class ASMDREG : public SystemMacro {
public:
    explicit ASMDREG(MCallInstruction* call);

    void resolveOperand() override;
    void loadGBLVars() override;
    void initLocalVars() override {}
    void createInstructions(Interpreter* ip) override;
};

} // namespace tavix::preprocessor
