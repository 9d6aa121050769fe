// Section statements (CSECT, START, DSECT) and the program's AMODE and RMODE.
#include <string>

#include "assembler/AST/Instruction.h"
#include "assembler/AST/Word.h"
#include "assembler/AST/Operand.h"
#include "assembler/AST/SimpleExpression.h"
#include "assembler/Codegen/ASMGenerator.h"
#include "assembler/Codegen/ExternalName.h"
#include "assembler/Codegen/OperandText.h"
#include "common/CommDef.h"
#include "error/TavixErrorHandler.h"

namespace tavix::assembler {

namespace {

// Set once the first AMODE, respectively RMODE, statement has been taken.
bool amodeFlag = false;
bool rmodeFlag = false;

// "24" and "31" name their modes; anything else (64, ANY) runs as any mode.
int8_t addressModeOf(const std::string& text) {
    if (text == "24") {
        return AMODE_24;
    }
    if (text == "31") {
        return AMODE_31;
    }
    return AMODE_ANY;
}

} // namespace

void ASMGenerator::translateAMODE(Instruction& instruction) {
    instruction.setTranslated(true);
    if (amodeFlag) {
        return;
    }
    amode = addressModeOf(firstOperandText(instruction));
    amodeFlag = true;
}

void ASMGenerator::translateRMODE(Instruction& instruction) {
    instruction.setTranslated(true);
    if (rmodeFlag) {
        return;
    }
    rmode = addressModeOf(firstOperandText(instruction));
    rmodeFlag = true;
}

// The section's entry point is where its first CSECT (or START) statement stands.
void ASMGenerator::translateCSECT(Instruction& instruction) {
    instruction.setTranslated(true);
    const std::string name = instruction.getNameString();
    if (name.empty()) {
        TavixErrorHandler::getErrorHandler()->pushSevere(CODEGEN_UNNAMED_SECTION, instruction.getOpcode(),
                                                         instruction.getOpcodeString());
        return;
    }
    if (checkExternalName(name, &instruction)) {
        addEntryRecord(new EntryRecord(name, instruction.getLocationCounterInt()));
    }
}

void ASMGenerator::translateSTART(Instruction& instruction) {
    translateCSECT(instruction);
}

void ASMGenerator::translateDSECT(Instruction& instruction) {
    instruction.setTranslated(true);
}

} // namespace tavix::assembler
