// USING, DROP, PUSH and POP: the base registers of the current USING table.
#include <limits>
#include <string>
#include <utility>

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

namespace tavix::assembler {

namespace {

// Each base register of a USING covers this many addresses.
constexpr int64_t usingRange = 4096;
constexpr int64_t highestRegister = SectionBaseRegInfo::REGISTER_COUNT - 1;

TavixErrorHandler& errors() { return *TavixErrorHandler::getErrorHandler(); }

// address + offset, held at the ends of the signed range instead of overflowing.
int64_t offsetAddress(int64_t address, int64_t offset) {
    constexpr int64_t highest = std::numeric_limits<int64_t>::max();
    constexpr int64_t lowest = std::numeric_limits<int64_t>::min();
    if (offset > 0 && address > highest - offset) {
        return highest;
    }
    if (offset < 0 && address < lowest - offset) {
        return lowest;
    }
    return address + offset;
}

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

// A dependent USING: `start` of the section lies at `anchor` of the anchor's section, so
// the section is reached from there on through the register that covers the anchor, as far
// as that register's range goes. The register's own entry stays as it is.
void addDependentUsing(Module& module, const Instruction& instruction, const std::string& sectionName, int64_t start,
                       const std::string& anchorSectionName, int64_t anchor) {
    SectionBaseRegInfo& table = *module.getBaseRegisters();
    const auto anchorBase = table.ChooseBase(anchorSectionName, anchor);
    if (!anchorBase) {
        errors().pushSevere(CODEGEN_BASE_REGISTER_NOT_SET, &instruction, anchorSectionName);
        return;
    }
    DependentUsing dependent;
    dependent.sectionName = sectionName;
    dependent.first = start;
    dependent.end = offsetAddress(start, anchorBase->end - anchor);
    dependent.base = offsetAddress(start, -(anchor - anchorBase->start));
    dependent.regNo = anchorBase->regNo;
    dependent.label = instruction.getNameString();
    table.AddDependent(std::move(dependent));
}

// True when the USING statement's second operand is an address (a dependent USING).
bool isDependentUsing(Evaluator& evaluator, Instruction& usingStatement) {
    const OperandVec* operands = usingStatement.getOperandVec();
    const ExpressionVec* expressions = operands != nullptr && operands->size() >= 2 ? expressionsOf((*operands)[1])
                                                                                    : nullptr;
    if (expressions == nullptr || expressions->empty()) {
        return false;
    }
    int8_t relocCnt = 0;
    std::string sectionName;
    evaluator.evalRelocExprToInt(expressions->front(), relocCnt, sectionName, &usingStatement);
    return relocCnt == 1;
}

} // namespace

// USING base,reg1[,reg2...]: reg1 covers base to base+4095 of base's section, reg2 the
// next 4096 addresses, and so on. A relocatable register operand (dependent USING of a
// dummy section) is an address reached through the register that covers it.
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
    for (size_t i = 1; i < operands->size(); ++i, start = offsetAddress(start, usingRange)) {
        const ExpressionVec* expressions = expressionsOf((*operands)[i]);
        if (expressions == nullptr || expressions->empty()) {
            reportNotSupportedUsing(instruction);
            return;
        }
        int8_t registerRelocCnt = 0;
        std::string registerSectionName;
        const int64_t value =
            evaluator->evalRelocExprToInt(expressions->front(), registerRelocCnt, registerSectionName, &instruction);
        if (registerRelocCnt == 1) {
            const bool anchorKnown = module.findSectionByName(registerSectionName) != nullptr;
            if (section->getSectionType() != SECTION_DUMMY || !anchorKnown) {
                reportNotSupportedUsing(instruction);
                return;
            }
            addDependentUsing(module, instruction, section->getSectionName(), start, registerSectionName, value);
            continue;
        }
        const int64_t regNo = value;
        if (!isRegisterNumber(regNo)) {
            errors().pushSevere(CODEGEN_INVALID_BASE_REGISTER_NUMBER, &instruction, std::to_string(regNo));
            continue;
        }
        section->insertBaseRegiseter(static_cast<uint8_t>(regNo), start, offsetAddress(start, usingRange - 1));
    }
}

// DROP without operands empties every table of the stack; DROP reg,... empties the
// registers' entries of the current table, whichever section they served, and ends the
// dependent USINGs resolved through them; DROP label ends a labelled dependent USING.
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
        Instruction* labelled = module.findInstructionByLabel(term->getSimpleString());
        if (labelled != nullptr && labelled->getInstructionType() == I_INSTR_USING) {
            // A dependent USING that already ended (DROP of its register, POP) needs nothing.
            if (!module.getBaseRegisters()->EraseDependents(term->getSimpleString()) &&
                !isDependentUsing(*evaluator, *labelled)) {
                reportNotSupportedUsing(instruction);
            }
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

} // namespace tavix::assembler
