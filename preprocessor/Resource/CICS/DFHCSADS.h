#pragma once
// DFHCSADS: expands as the call "DFHCSAD TYPE=DSECT" (no built-in: the
// source's or a library's definition).
#include "preprocessor/Resource/SystemMacro.h"

namespace tavix::preprocessor {

class DFHCSADS : public SystemMacro {
public:
    explicit DFHCSADS(MCallInstruction* call);

    // Every operand is ignored.
    void resolveOperand() override;
    void loadGBLVars() override;
    void initLocalVars() override;
    void createInstructions(Interpreter* ip) override;
};

} // namespace tavix::preprocessor
