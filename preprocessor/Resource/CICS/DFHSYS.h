#pragma once
// DFHSYS: declares the CICS global symbol set and gives the CICS environment
// symbols their values; generates no line.
#include <string>

#include "preprocessor/Resource/SystemMacro.h"

namespace tavix::preprocessor {

class DFHSYS : public SystemMacro {
public:
    explicit DFHSYS(MCallInstruction* call);

    void resolveOperand() override;
    void loadGBLVars() override;
    void initLocalVars() override {}
    void createInstructions(Interpreter* ip) override;
};

} // namespace tavix::preprocessor
