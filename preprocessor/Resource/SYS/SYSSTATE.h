#pragma once
// SYSSTATE: the name field as a label of length 0; &SYSASCE becomes "P".
#include <string>

#include "preprocessor/Resource/SystemMacro.h"

namespace tavix::preprocessor {

class SYSSTATE : public SystemMacro {
public:
    explicit SYSSTATE(MCallInstruction* call);

    void resolveOperand() override;
    void loadGBLVars() override;
    void initLocalVars() override {}
    void createInstructions(Interpreter* ip) override;

private:
    std::string kASCENV = "P";
};

} // namespace tavix::preprocessor
