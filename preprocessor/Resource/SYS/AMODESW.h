#pragma once
// AMODESW: switches the addressing mode with BSM to a label just behind the branch.
// Only SET in the ESA environment is provided.
#include <string>

#include "preprocessor/Resource/SystemMacro.h"

namespace tavix::preprocessor {

class AMODESW : public SystemMacro {
public:
    explicit AMODESW(MCallInstruction* call);

    void resolveOperand() override;
    void loadGBLVars() override {}
    void initLocalVars() override {}
    void createInstructions(Interpreter* ip) override;

private:
    std::string pSERVICE;
    std::string kSAVE;
    std::string kREG;
    std::string kREGS;
    std::string kADDRESS;
    std::string kAMODE;
    std::string kWR;
    std::string kDAT;
    std::string kENV;
    std::string kTEST = "LOWCORE";
    std::string kINNER = "NO";
};

} // namespace tavix::preprocessor
