/*
 * Writes the entry sequence of a CICS program. resolveOperand reads the register operands and
 * clears Bound when a sublist stands where one register is needed; createInstructions then runs
 * DFHSYS and writes the interface block, the register save, the code bases, the storage call and
 * the addressing, in an order dictated by what the registers hold. The global flag &DFHEENT is set
 * last and makes later calls write nothing.
 */
#include "preprocessor/Resource/CICS/DFHEIENT.h"

#include <vector>

#include "preprocessor/AST/MCallInstruction.h"
#include "preprocessor/Interpreter/Interpreter.h"
#include "preprocessor/Resource/CICS/DFHEIBLK.h"
#include "preprocessor/Resource/GlobalFlag.h"
#include "preprocessor/Resource/StatementRows.h"

namespace tavix::preprocessor {

namespace {

// DFHEAI0 returns the dynamic storage in register 1; the save area chain and
// the pointers to the interface block and the communication area are stored.
const StatementRow StorageCall[] = {
    {"", "BAL", "1,*+8", false},
    {"", "DC", "AL2(DFHEIEND-DFHEISTG)", true},
    {"", "DC", "H'0'", true},
    {"", "L", "15,=V(DFHEAI0)", false},
    {"", "BALR", "14,15", false},
    {"", "ST", "13,DFHEISA-DFHEISTG+4(,1)", false},
    {"", "LR", "15,1", false},
    {"", "ICM", "1,B'1111',24(13)", false},
    {"", "BZ", "*+10", false},
    {"", "MVC", "DFHEIBP-DFHEISTG(L'DFHEIBP+L'DFHEICAP,15),0(1)", false},
};

} // namespace

DFHEIENT::DFHEIENT(MCallInstruction* call) : SystemMacro("DFHEIENT", call) {}

void DFHEIENT::initLocalVars() {}

void DFHEIENT::loadGBLVars()
{
    for (const char* name : {"&DFHEIDB", "&DFHEIRS", "&DFHEIMX", "&DFHEIPL", "&DFHEENT", "&DFHEILE"})
        addGlobalDataDecl(DATA_DECL_B, name, 1);
    for (const char* name : {"&DFHEICS", "&PROD", "&VERSION", "&ASSMBLR"})
        addGlobalDataDecl(DATA_DECL_C, name, 1);
}

MacroParamValue* DFHEIENT::keywordValue(const std::string& keyword)
{
    MacroParamValue* value = nullptr;
    for (MacroParameter* operand : *MCall->getParameterList()) {
        if (operand != nullptr && operand->getParam() != nullptr && operand->getParam()->getData() == keyword)
            value = operand->getInitValue();
    }
    return value;
}

void DFHEIENT::resolveOperand()
{
    resolveOperands({{"&CODEREG", &kCODEREG},
                     {"&DATAREG", &kDATAREG},
                     {"&EIBREG", &kEIBREG},
                     {"&STATREG", &kSTATREG},
                     {"&STATIC", &kSTATIC}},
                    MaxPositional);
    // The parsed value gives access to the members of a sublist such as (3,4); when its value list
    // is empty, addCodeRegisters uses the text in kCODEREG instead.
    pCODEREG = keywordValue("&CODEREG");
    for (const char* keyword : {"&DATAREG", "&EIBREG"}) {
        MacroParamValue* value = keywordValue(keyword);
        if (value != nullptr && value->getValueListSize() > 0) {
            reportCallError(std::string(keyword + 1) + " is a sublist; a register is needed");
            Bound = false;
        }
    }
    if (pCODEREG == nullptr || pCODEREG->getValueListSize() == 0)
        return;
    // CODEREG may be a list, but one level deep: (3,(4,5)) reports member 2, counted from 1.
    for (auto it = pCODEREG->getValueListBegin(); it != pCODEREG->getValueListEnd(); ++it) {
        if (*it != nullptr && (*it)->getValueListSize() > 0) {
            reportCallError("CODEREG member " + std::to_string(it - pCODEREG->getValueListBegin() + 1) +
                            " is a sublist; a register is needed");
            Bound = false;
        }
    }
}

void DFHEIENT::addInterfaceBlock()
{
    addInstruction("DFHEIBLK", "DSECT", "");
    addInstruction("", "USING", "*,DFHEIBR");
    for (const DFHEIBLK::Field& field : DFHEIBLK::fields())
        addDataInstruction(field.name, "DS", field.operand);
    addInstruction("EIBLENG", "EQU", "*-EIBTIME");
    addInstruction("DFHEIBR", "EQU", kEIBREG);
}

void DFHEIENT::addCodeRegisters()
{
    if (pCODEREG == nullptr || pCODEREG->getValueListSize() == 0) {
        // The STM written just before is 4 bytes long, so *-4 is the address of that STM, which
        // register 15 holds on entry. A statement put between the two would make the base wrong.
        addInstruction("", "USING", "*-4," + kCODEREG);
        addInstruction("", "LR", kCODEREG + ",15");
        return;
    }
    std::vector<std::string> registers;
    for (auto it = pCODEREG->getValueListBegin(); it != pCODEREG->getValueListEnd(); ++it)
        registers.push_back(*it != nullptr ? (*it)->getValue() : "");
    std::string bases = registers[0];
    for (std::size_t k = 1; k < registers.size(); ++k)
        bases += "," + registers[k];
    addInstruction("", "USING", "*-4," + bases);
    addInstruction("", "LR", registers[0] + ",15");
    // Each further register covers the next 4096 bytes: the second and third
    // are 4096 and 8192 above the first, every later one 4096 above the one
    // before it.
    for (std::size_t k = 1; k < registers.size(); ++k) {
        // LA cannot hold 4096 as a displacement, so 2048 is loaded and doubled. For (3,4,5,6): 4
        // becomes 4096 plus register 3; 5 is doubled once more to 8192 plus register 3; 6 becomes
        // 4096 plus register 5.
        const std::string& reg = registers[k];
        addInstruction("", "LA", reg + ",2048");
        addInstruction("", "AR", reg + "," + reg);
        if (k == 2)
            addInstruction("", "AR", reg + "," + reg);
        addInstruction("", "AR", reg + "," + registers[k < 3 ? 0 : k - 1]);
    }
}

void DFHEIENT::createInstructions(Interpreter* ip)
{
    if (globalFlag("&DFHEENT") || !Bound)
        return;
    // This assigns Output rather than appending, so it has to come before the first added
    // statement.
    Output = ip->runMacroCall("", "DFHSYS", "");
    if (!kEIBREG.empty())
        addInterfaceBlock();
    addInstruction(LABEL, "CSECT", "");
    addInstruction("", "STM", "14,12,12(13)");
    addCodeRegisters();
    // Needs the code bases loaded already, because it reuses register 15 for DFHEAI0. BAL leaves
    // register 1 on the 4 bytes of constants it jumps over, the storage length first. Offset 24 of
    // the caller's save area is the saved register 1; when it is zero, BZ skips the 6-byte MVC.
    addStatementRows(*this, StorageCall);
    addInstruction("DFHEIPLR", "EQU", kDATAREG);
    // Register 15 now holds the storage address. With the default DATAREG this overwrites register
    // 13, so the caller's save area must have been stored and read before.
    addInstruction("", "LR", "DFHEIPLR,15");
    addInstruction("", "USING", "DFHEISTG," + kDATAREG);
    addInstruction("", "L", "DFHEIBR,DFHEIBP");
    addInstruction("", "USING", "DFHEIBLK,DFHEIBR");
    setGlobalDataDecl(DATA_DECL_B, "&DFHEENT", 1, "1");
}

} // namespace tavix::preprocessor
