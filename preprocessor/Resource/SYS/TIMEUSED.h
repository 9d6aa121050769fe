#pragma once
// TIMEUSED: stores the time used so far, a doubleword, at STORADR. It calls the
// used-time service by the program-call number found through the low-storage control
// blocks. Only CPU=TOD with LINKAGE=SYSTEM is provided.
#include <string>

#include "preprocessor/Resource/SystemMacro.h"

namespace tavix::preprocessor {

class TIMEUSED : public SystemMacro {
public:
    explicit TIMEUSED(MCallInstruction* call);

    void resolveOperand() override;
    void loadGBLVars() override {}
    void initLocalVars() override {}
    void createInstructions(Interpreter* ip) override;

private:
    std::string kSTORADR;
    std::string kLINKAGE;
    std::string kCPU;
    std::string kVECTOR;
    std::string kRELATED;
};

} // namespace tavix::preprocessor
