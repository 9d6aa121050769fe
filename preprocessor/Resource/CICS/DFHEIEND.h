#pragma once
// DFHEIEND: resumes the section DFHEISTG and puts the label DFHEIEND at its end.
#include "preprocessor/Resource/SystemMacro.h"

namespace tavix::preprocessor {

class DFHEIEND : public SystemMacro {
public:
    explicit DFHEIEND(MCallInstruction* call);

    // Every operand is ignored.
    void resolveOperand() override;
    void loadGBLVars() override;
    void initLocalVars() override;
    void createInstructions(Interpreter* ip) override;
};

} // namespace tavix::preprocessor
