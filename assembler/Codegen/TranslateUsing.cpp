// USING, DROP, PUSH and POP: the base registers of the current USING table.
#include <string>

#include "assembler/AST/Instruction.h"
#include "assembler/AST/Module.h"
#include "assembler/AST/Operand.h"
#include "assembler/AST/Section.h"
#include "assembler/AST/SectionBaseRegInfo.h"
#include "assembler/AST/SimpleExpression.h"
#include "assembler/Codegen/ASMGenerator.h"
#include "assembler/Codegen/Evaluator.h"
#include "common/CommDef.h"
#include "error/TavixErrorHandler.h"

namespace tavix {

namespace {

// Each base register of a USING covers this many addresses.
constexpr int64_t usingRange = 4096;
constexpr int64_t highestRegister = SectionBaseRegInfo::REGISTER_COUNT - 1;

TavixErrorHandler& errors() { return *TavixErrorHandler::getErrorHandler(); }

const ExpressionVec* expressionsOf(const Operand* operand) {
    return operand != nullptr ? operand->getExpressionVec() : nullptr;
}

// The operand's only expression when it is a term; null otherwise.
const SimpleExpression* singleTermOf(const Operand* operand) {
    const ExpressionVec* expressions = expressionsOf(operand);
    if (expressions == nullptr || expressions->size() != 1) {
        return nullptr;
    }
    return dynamic_cast<const SimpleExpression*>(expressions->front());
}

bool isRegisterNumber(int64_t value) {
    return value >= 0 && value <= highestRegister;
}

void reportNotSupportedUsing(const Instruction& instruction) {
    errors().pushError(CODEGEN_NOT_SUPPORTED_USING, &instruction, instruction.getOpcodeString());
}

// How many of the operands ask for the USING table ("USING"); PRINT and ACONTROL are ignored.
int countUsingOperands(const Instruction& instruction) {
    int count = 0;
    if (const OperandVec* operands = instruction.getOperandVec()) {
        for (const Operand* operand : *operands) {
            const SimpleExpression* term = singleTermOf(operand);
            if (term != nullptr && term->getSimpleString() == "USING") {
                ++count;
            }
        }
    }
    return count;
}

} // namespace

// USING base,reg1[,reg2...]: reg1 covers base to base+4095 of base's section, reg2 the
// next 4096 addresses, and so on. A relocatable register operand (dependent USING of a
// dummy section) names the register that covers that address.
void ASMGenerator::translateUSING(Instruction& instruction) {
    instruction.setTranslated(true);
    const OperandVec* operands = instruction.getOperandVec();
    const ExpressionVec* baseExpressions = operands != nullptr && !operands->empty() ? expressionsOf(operands->front())
                                                                                      : nullptr;
    if (operands == nullptr || operands->size() < 2 || baseExpressions == nullptr || baseExpressions->size() != 1) {
        reportNotSupportedUsing(instruction);
        return;
    }
    int8_t relocCnt = 0;
    std::string sectionName;
    const int64_t baseAddress = evaluator->evalRelocExprToInt(baseExpressions->front(), relocCnt, sectionName, &instruction);
    Section* section = relocCnt == 1 ? module.findSectionByName(sectionName) : nullptr;
    if (section == nullptr) {
        reportNotSupportedUsing(instruction);
        return;
    }
    if (!instruction.getNameString().empty()) {
        module.insertQualifier(instruction.getNameString(), section);
    }

    int64_t start = baseAddress;
    for (size_t i = 1; i < operands->size(); ++i, start += usingRange) {
        const ExpressionVec* expressions = expressionsOf((*operands)[i]);
        if (expressions == nullptr || expressions->empty()) {
            reportNotSupportedUsing(instruction);
            return;
        }
        int8_t registerRelocCnt = 0;
        std::string registerSectionName;
        const int64_t value =
            evaluator->evalRelocExprToInt(expressions->front(), registerRelocCnt, registerSectionName, &instruction);
        int64_t regNo = value;
        if (registerRelocCnt == 1) {
            Section* anchorSection = module.findSectionByName(registerSectionName);
            if (section->getSectionType() != SECTION_DUMMY || anchorSection == nullptr) {
                reportNotSupportedUsing(instruction);
                return;
            }
            regNo = anchorSection->findBaseRegister(value, &instruction);
        }
        if (!isRegisterNumber(regNo)) {
            errors().pushSevere(CODEGEN_INVALID_BASE_REGISTER_NUMBER, &instruction, std::to_string(regNo));
            continue;
        }
        section->insertBaseRegiseter(static_cast<uint8_t>(regNo), start, start + usingRange - 1);
    }
}

// DROP without operands empties every table of the stack; DROP reg,... empties the
// registers' entries of the current table, whichever section they served.
void ASMGenerator::translateDROP(Instruction& instruction) {
    instruction.setTranslated(true);
    const OperandVec* operands = instruction.getOperandVec();
    if (operands == nullptr || operands->empty()) {
        module.clearBaseRegitserMap();
        return;
    }
    for (const Operand* operand : *operands) {
        const SimpleExpression* term = singleTermOf(operand);
        if (term == nullptr) {
            errors().pushError(CODEGEN_EXPRESSION_INVALID, &instruction, instruction.getOpcodeString());
            continue;
        }
        const Instruction* labelled = module.findInstructionByLabel(term->getSimpleString());
        if (labelled != nullptr && labelled->getInstructionType() == I_INSTR_USING) {
            reportNotSupportedUsing(instruction);
            continue;
        }
        int8_t relocCnt = 0;
        std::string sectionName;
        const int64_t regNo = evaluator->evalRelocExprToInt(term, relocCnt, sectionName, &instruction);
        if (relocCnt != 0) {
            errors().pushError(CODEGEN_EXPRESSION_INVALID, &instruction, instruction.getOpcodeString());
            continue;
        }
        if (!isRegisterNumber(regNo)) {
            errors().pushSevere(CODEGEN_INVALID_BASE_REGISTER_NUMBER, &instruction, std::to_string(regNo));
            continue;
        }
        module.getBaseRegisters()->EraseBaseReg(static_cast<uint8_t>(regNo));
    }
}

void ASMGenerator::translatePUSH(Instruction& instruction) {
    instruction.setTranslated(true);
    for (int i = countUsingOperands(instruction); i > 0; --i) {
        module.pushBaseRegisterMap();
    }
}

void ASMGenerator::translatePOP(Instruction& instruction) {
    instruction.setTranslated(true);
    for (int i = countUsingOperands(instruction); i > 0; --i) {
        module.popBaseRegisterMap();
    }
}

} // namespace tavix
