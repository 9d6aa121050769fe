// Location-counter layout: gives every statement of a section its location.
//
// Control sections follow each other in one program image from location 0, each from the
// next doubleword boundary; dummy and common sections have locations of their own and
// take no space in the image.
//
// DC and DS operands. After the analysis every DC operand holds one DataExpression
// whose nominal list has one expression per value (F'1,2' holds 1 and 2; A(X,Y) holds X
// and Y). For each operand the layout computes
//   dup    = duplication factor, absolute (absent: 0)
//   length = length modifier, absolute (absent: 0)
// both evaluated once, when the layout reaches the statement, with "*" its location
// (DC (MSG+12-*)C'-' pads MSG to 12 bytes); the translators take these values.
//   elem_i = CommUtils::evaluateElemSize(text of value i, length, type); an operand
//            without nominal values (DS F) counts as one value with an empty text
//   storage = dup * (elem_0 + elem_1 + ...)
// The duplication factor repeats the whole list: 2F'1,2' is laid out 1, 2, 1, 2. The
// operands of a statement follow each other without alignment, except that in control
// sections an operand with dup 0 and no length (0F) aligns the location to elem_0: before
// any storage of its statement it moves the statement (DS 0F), after some (DC C'A',0F'0',
// C'B') it leaves zero bytes inside the statement. The statement's instruction size
// grows by each operand's storage, and its element size is set to the element size of
// the first value of its first operand (the implied length of its name, as L' gives it:
// DW DS D,XL1 has 8). A negative duplication factor or length counts as 0, and an operand whose
// storage exceeds ObjectWriter::maxProgramSize takes no space; the DC and DS translators
// report these in control sections, the layout in dummy and common sections, whose
// statements are not translated.
#include <algorithm>
#include <iostream>
#include <string>

#include "assembler/AST/DataExpression.h"
#include "assembler/AST/Instruction.h"
#include "assembler/AST/Module.h"
#include "assembler/AST/Word.h"
#include "assembler/AST/Operand.h"
#include "assembler/AST/Section.h"
#include "assembler/AST/SimpleExpression.h"
#include "assembler/Codegen/ASMGenerator.h"
#include "assembler/Codegen/Evaluator.h"
#include "assembler/Codegen/ObjectWriter.h"
#include "common/CommUtils.h"
#include "error/TavixErrorHandler.h"

namespace tavix::assembler {

namespace {

bool isDataStatement(const Instruction& instruction) {
    const InstructionType type = instruction.getInstructionType();
    return type == I_INSTR_DC || type == I_INSTR_DS;
}

DataExpression* dataExpressionOf(const Operand* operand) {
    if (operand == nullptr || operand->getExpressionVec() == nullptr || operand->getExpressionVec()->empty()) {
        return nullptr;
    }
    return asDataExpression(operand->getExpressionVec()->front());
}

const std::string noText;

const std::string& nominalText(const Expression* value) {
    const SimpleExpression* term = asSimpleExpression(value);
    return term != nullptr ? term->getSimpleString() : noText;
}

// The element sizes of an operand's values (at least one value: an operand without
// values counts as one with an empty text).
struct ElementSizes {
    uint64_t first = 0;
    uint64_t total = 0; // their sum, held at limit + 1 once it exceeds limit
};

ElementSizes elementSizes(const DataExpression& data, uint64_t length, uint64_t limit) {
    ElementSizes sizes;
    bool any = false;
    const auto add = [&](uint64_t size) {
        if (!any) {
            sizes.first = size;
            any = true;
        }
        sizes.total = std::min(sizes.total + std::min(size, limit + 1), limit + 1);
    };
    const ExpressionVec* values = data.getNominalValueExprList();
    if (values == nullptr || values->empty()) {
        add(CommUtils::evaluateElemSize(noText, length, data.getDataTypeEnum()));
        return sizes;
    }
    for (const Expression* value : *values) {
        add(CommUtils::evaluateElemSize(nominalText(value), length, data.getDataTypeEnum()));
    }
    return sizes;
}

constexpr uint64_t controlSectionBoundary = 8;

uint64_t alignUp(uint64_t lc, uint64_t boundary) {
    if (boundary == 0 || lc % boundary == 0) {
        return lc;
    }
    return lc + (boundary - lc % boundary);
}

} // namespace

void ASMGenerator::buildLocationCounter() {
    if (module.getDebugFlag()) {
        std::cout << "++ start building section from intermediate assembler code (.asmi)" << std::endl;
    }
    for (auto section = module.sectionListBegin(); section != module.sectionListEnd(); ++section) {
        if ((*section)->getSectionType() == SECTION_DUMMY) {
            buildLocationCounterDSect(*section);
        }
    }
    uint64_t end = 0;
    for (auto section = module.sectionListBegin(); section != module.sectionListEnd(); ++section) {
        if ((*section)->getSectionType() == SECTION_CONTROL) {
            end = buildLocationCounterCSect(*section, end);
        } else if ((*section)->getSectionType() == SECTION_COMMON) {
            buildLocationCounterCommonSect(*section);
        }
    }
}

const std::vector<ASMGenerator::DataOperandLayout>& ASMGenerator::layoutDataStatement(Instruction& instruction,
                                                                                       bool reportInvalid) {
    std::vector<DataOperandLayout>& layouts = dataOperandLayouts;
    layouts.clear();
    if (instruction.getOperandVec() == nullptr) {
        return layouts;
    }
    TavixErrorHandler* errors = TavixErrorHandler::getErrorHandler();
    for (const Operand* operand : *instruction.getOperandVec()) {
        DataOperandLayout layout;
        DataExpression* data = dataExpressionOf(operand);
        if (data == nullptr) {
            layouts.push_back(layout);
            continue;
        }
        DataExpression::ModifierValues values;
        if (data->getDuplicationFactor() != nullptr) {
            values.duplication =
                evaluator->evalLayoutValue(data->getDuplicationFactor(), instruction, "DUPLICATION FACTOR");
        }
        if (data->getLengthModifier() != nullptr) {
            values.length = evaluator->evalLayoutValue(data->getLengthModifier(), instruction, "LENGTH MODIFIER");
        }
        data->setModifierValues(values);
        int64_t dup = values.duplication;
        int64_t length = values.length;
        if (dup < 0) {
            if (reportInvalid) {
                errors->pushError(CODEGEN_EXPRESSION_INVALID, &instruction, "NEGATIVE DUPLICATION FACTOR");
            }
            dup = 0;
        }
        if (length < 0) {
            if (reportInvalid) {
                errors->pushError(CODEGEN_INVALID_LENGTH_MODIFIER, &instruction);
            }
            length = 0;
        }
        const uint64_t limit = ObjectWriter::maxProgramSize;
        const ElementSizes sizes = elementSizes(*data, static_cast<uint64_t>(length), limit);
        const uint64_t operandSize = sizes.total;
        const bool tooLarge = operandSize > limit || static_cast<uint64_t>(dup) > limit / std::max<uint64_t>(operandSize, 1);
        if (dup != 0 && tooLarge) {
            if (reportInvalid) {
                errors->pushError(CODEGEN_EXPRESSION_INVALID, &instruction,
                                  "STORAGE OF OPERAND EXCEEDS " + std::to_string(limit) + " BYTES");
            }
        } else {
            layout.storage = static_cast<uint64_t>(dup) * operandSize;
        }
        if (dup == 0 && length == 0) {
            layout.alignment = sizes.first;
        }
        instruction.setInstructionSizeInt(instruction.getInstructionSizeInt() + static_cast<int64_t>(layout.storage));
        if (layouts.empty()) {
            instruction.setElementSize(sizes.first);
        }
        layouts.push_back(layout);
    }
    return layouts;
}

uint64_t ASMGenerator::layoutORG(Instruction& instruction, uint64_t lc, uint64_t sectionStart, OrgMark& mark) {
    instruction.setLocationCounter(static_cast<int64_t>(lc));
    const OperandVec* operands = instruction.getOperandVec();
    const Expression* target = nullptr;
    if (operands != nullptr && !operands->empty() && operands->front() != nullptr &&
        operands->front()->getExpressionVec() != nullptr && !operands->front()->getExpressionVec()->empty()) {
        target = operands->front()->getExpressionVec()->front();
    }
    if (target == nullptr) {
        if (mark.active) {
            if (mark.highest > lc) {
                lc = mark.highest;
            }
            mark.active = false;
        }
        return lc;
    }
    if (!mark.active) {
        mark.highest = lc;
        mark.active = true;
    } else if (lc > mark.highest) {
        mark.highest = lc;
    }
    int8_t relocCnt = 0;
    std::string sectionName;
    const int64_t value = evaluator->evalRelocExprToInt(target, relocCnt, sectionName, &instruction);
    if (value < 0 || static_cast<uint64_t>(value) < sectionStart) {
        TavixErrorHandler::getErrorHandler()->pushError(CODEGEN_EXPRESSION_INVALID, &instruction,
                                                        "ORG BEFORE THE START OF THE SECTION");
        return lc;
    }
    return static_cast<uint64_t>(value);
}

uint64_t ASMGenerator::buildLocationCounterCSect(Section* section, uint64_t previousEnd) {
    // Every control section starts on a doubleword boundary.
    const uint64_t start = alignUp(previousEnd, controlSectionBoundary);
    uint64_t lc = start;
    uint64_t highest = 0;
    OrgMark mark;
    for (Instruction* instruction : section->getInsructionList()) {
        if (module.getDebugFlag()) {
            instruction->printInstructionBuildInform();
        }
        instruction->setCsect(true);
        if (instruction->getInstructionType() == I_INSTR_ORG) {
            lc = layoutORG(*instruction, lc, start, mark);
        } else {
            // Machine instructions start on even locations (literals are constants).
            if (!instruction->isAssemblerInstruction() && !isDataStatement(*instruction) && lc % 2 != 0) {
                ++lc;
            }
            instruction->setLocationCounter(static_cast<int64_t>(lc));
            if (isDataStatement(*instruction)) {
                // Alignment before the statement's first byte moves the statement; after
                // storage of the statement it leaves a gap inside it.
                bool storageLaidOut = false;
                for (const DataOperandLayout& operand : layoutDataStatement(*instruction, false)) {
                    if (operand.alignment != 0 && lc % operand.alignment != 0) {
                        lc = alignUp(lc, operand.alignment);
                        if (!storageLaidOut) {
                            instruction->setLocationCounter(static_cast<int64_t>(lc));
                        }
                    }
                    storageLaidOut = storageLaidOut || operand.storage != 0;
                    lc += operand.storage;
                }
            } else {
                lc += static_cast<uint64_t>(instruction->getInstructionSizeInt());
            }
        }
        if (lc > highest) {
            highest = lc;
        }
    }
    if (highest < start) {
        highest = start;
    }
    // L' of the section name gives this length; the size record also counts the padding
    // before the section, so that the records add up to the program image.
    section->setSectionLength(static_cast<int64_t>(highest - start));
    addProgramSizeRecord(new ProgramSizeRecord(section->getSectionName(), highest - previousEnd));
    return highest;
}

void ASMGenerator::buildLocationCounterDSect(Section* section) {
    uint64_t lc = 0;
    OrgMark mark;
    for (Instruction* instruction : section->getInsructionList()) {
        if (module.getDebugFlag()) {
            instruction->printInstructionBuildInform();
        }
        if (instruction->getInstructionType() == I_INSTR_ORG) {
            lc = layoutORG(*instruction, lc, 0, mark);
            continue;
        }
        instruction->setLocationCounter(static_cast<int64_t>(lc));
        if (isDataStatement(*instruction)) {
            for (const DataOperandLayout& operand : layoutDataStatement(*instruction, true)) {
                lc += operand.storage;
            }
        } else {
            lc += static_cast<uint64_t>(instruction->getInstructionSizeInt());
        }
    }
    section->setSectionLength(static_cast<int64_t>(lc));
}

void ASMGenerator::buildLocationCounterCommonSect(Section* section) {
    uint64_t lc = static_cast<uint64_t>(section->getbaseLC());
    for (Instruction* instruction : section->getInsructionList()) {
        if (module.getDebugFlag()) {
            instruction->printInstructionBuildInform();
        }
        const InstructionType type = instruction->getInstructionType();
        if (type == I_INSTR_COM) {
            continue;
        }
        instruction->setLocationCounter(static_cast<int64_t>(lc));
        if (type == I_INSTR_DS) {
            for (const DataOperandLayout& operand : layoutDataStatement(*instruction, true)) {
                lc += operand.storage;
            }
        } else if (!instruction->isAssemblerInstruction() || type == I_INSTR_DC || type == I_INSTR_CCW ||
                   type == I_INSTR_CCW0 || type == I_INSTR_CNOP || type == I_INSTR_ORG) {
            // A common section only reserves storage.
            TavixErrorHandler::getErrorHandler()->pushSevere(CODEGEN_NOT_SUPPORTED_INSTRUCTION,
                                                             instruction->getOpcode(),
                                                             instruction->getOpcodeString() + " IN COMMON SECTION");
        }
    }
}

} // namespace tavix::assembler
