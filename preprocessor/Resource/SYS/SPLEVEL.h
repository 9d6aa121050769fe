#pragma once
// SPLEVEL: the name field as a label of length 0; the SET level is read, not used.
#include <string>

#include "preprocessor/Resource/SystemMacro.h"

namespace tavix::preprocessor {

class SPLEVEL : public SystemMacro {
public:
    explicit SPLEVEL(MCallInstruction* call);

    void resolveOperand() override;
    void loadGBLVars() override;
    void initLocalVars() override {}
    void createInstructions(Interpreter* ip) override;

private:
    std::string kSET = "1";
};

} // namespace tavix::preprocessor
