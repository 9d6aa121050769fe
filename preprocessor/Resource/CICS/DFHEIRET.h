#pragma once
// DFHEIRET: return from a CICS program through DFHEAI0 to the caller.
#include <string>

#include "preprocessor/Resource/SystemMacro.h"

namespace tavix::preprocessor {

class DFHEIRET : public SystemMacro {
public:
    explicit DFHEIRET(MCallInstruction* call);

    void resolveOperand() override;
    void loadGBLVars() override;
    void initLocalVars() override;
    void createInstructions(Interpreter* ip) override;

private:
    std::string kRCREG;
    std::string kLITERALS;
};

} // namespace tavix::preprocessor
