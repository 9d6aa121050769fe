#pragma once
// DCBE: a data control block extension in place, 13 DC statements of which only the
// end-of-data (EODAD) and error (SYNAD) addresses are taken from the call.
#include <string>

#include "preprocessor/Resource/SystemMacro.h"

namespace tavix::preprocessor {

class DCBE : public SystemMacro {
public:
    explicit DCBE(MCallInstruction* call);

    void resolveOperand() override;
    void loadGBLVars() override {}
    void initLocalVars() override {}
    void createInstructions(Interpreter* ip) override;

private:
    std::string kEODAD = "0";
    std::string kGETSIZE = "NO";
    std::string kMULTSDN = "0";
    std::string kMULTACC = "0";
    std::string kNOVER = "NO";
    std::string kPASTEOD = "NO";
    std::string kRMODE31 = "NONE";
    std::string kSYNAD = "0";
};

} // namespace tavix::preprocessor
