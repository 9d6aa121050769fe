#pragma once
// DFHEIENT: entry of a CICS program. The first call of a run opens the control
// section, saves the caller's registers, loads the code base registers, calls
// DFHEAI0 and addresses the dynamic storage and the EXEC interface block.
#include <string>

#include "preprocessor/Resource/SystemMacro.h"

namespace tavix::preprocessor {

class MacroParamValue;

class DFHEIENT : public SystemMacro {
public:
    explicit DFHEIENT(MCallInstruction* call);

    void resolveOperand() override;
    void loadGBLVars() override;
    void initLocalVars() override;
    void createInstructions(Interpreter* ip) override;

private:
    // The parsed value of the keyword operand `keyword` (its last one), or null.
    MacroParamValue* keywordValue(const std::string& keyword);
    void addInterfaceBlock();
    void addCodeRegisters();

    MacroParamValue* pCODEREG = nullptr;
    std::string kCODEREG = "3";
    std::string kDATAREG = "13";
    std::string kEIBREG = "11";
    std::string kSTATREG;
    std::string kSTATIC;
    // False when an operand cannot stand where a register is needed.
    bool Bound = true;
};

} // namespace tavix::preprocessor
