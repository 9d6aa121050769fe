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
#include "error/TavixErrorHandler.h"

namespace tavix {

namespace {

// The text between the quotes of the first operand; empty when the operand is no term.
std::string punchTextOf(const Instruction& instruction) {
    const OperandVec* operands = instruction.getOperandVec();
    if (operands == nullptr || operands->empty() || operands->front() == nullptr) {
        return std::string();
    }
    const ExpressionVec* expressions = operands->front()->getExpressionVec();
    if (expressions == nullptr || expressions->empty()) {
        return std::string();
    }
    const auto* term = dynamic_cast<const SimpleExpression*>(expressions->front());
    return term != nullptr ? term->getSimpleString() : std::string();
}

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
    const std::string text = punchTextOf(instruction);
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
