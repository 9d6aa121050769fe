#pragma once
// DFHEISTG: the dynamic storage of a CICS program (section DFHEISTG), laid out
// by the first call of a run.
#include <string>

#include "preprocessor/Resource/SystemMacro.h"

namespace tavix::preprocessor {

class DFHEISTG : public SystemMacro {
public:
    explicit DFHEISTG(MCallInstruction* call);

    void resolveOperand() override;
    void loadGBLVars() override;
    void initLocalVars() override;
    void createInstructions(Interpreter* ip) override;

private:
    std::string kPARML = "NO";
    std::string kDSECT = "YES";
};

} // namespace tavix::preprocessor
