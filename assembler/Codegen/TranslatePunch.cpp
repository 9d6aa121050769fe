// PUNCH: one line of the punch file "<module>.punch".
#include <cerrno>
#include <cstring>
#include <iostream>
#include <string>

#include "assembler/AST/Instruction.h"
#include "assembler/AST/Word.h"
#include "assembler/AST/Operand.h"
#include "assembler/AST/SimpleExpression.h"
#include "assembler/Codegen/ASMGenerator.h"
#include "assembler/Codegen/OperandText.h"
#include "error/TavixErrorHandler.h"

namespace tavix {

namespace {

void reportPunchFailure(const Instruction& instruction, const std::string& fileName, const char* what, int error) {
    std::cerr << "tavixa: " << instruction.getLocation() << " cannot " << what << " punch file " << fileName << ": "
              << (error != 0 ? std::strerror(error) : "output error") << std::endl;
}

} // namespace

void ASMGenerator::translatePUNCH(Instruction& instruction) {
    instruction.setTranslated(true);
    const std::string fileName = getSideFileName(".punch");
    if (!punchOut.is_open()) {
        errno = 0;
        punchOut.clear();
        punchOut.open(fileName, std::ios::out | std::ios::trunc);
        if (!punchOut.is_open()) {
            reportPunchFailure(instruction, fileName, "open", errno);
            markOutputFailure();
            return;
        }
    }
    const std::string text = firstOperandText(instruction);
    if (text.empty()) {
        TavixErrorHandler::getErrorHandler()->pushSevere(CODEGEN_PUNCH_NULL_STRING, instruction.getOpcode(),
                                                         instruction.getOpcodeString());
        return;
    }
    errno = 0;
    punchOut << text << '\n';
    punchOut.flush();
    if (!punchOut.good()) {
        reportPunchFailure(instruction, fileName, "write", errno);
        markOutputFailure();
    }
}

} // namespace tavix
