// DC and DS: constants and reserved storage.
#include <cstring>
#include <string>
#include <vector>

#include "assembler/AST/DataExpression.h"
#include "assembler/AST/Instruction.h"
#include "assembler/AST/Word.h"
#include "assembler/AST/Module.h"
#include "assembler/AST/NodePool.h"
#include "assembler/Codegen/ASMGenerator.h"
#include "assembler/Codegen/TranslateDataDefinitionAddress.h"
#include "assembler/Codegen/TranslateDataDefinitionConversion.h"
#include "assembler/Codegen/TranslateDataDefinitionShape.h"
#include "assembler/Codegen/ObjectWriter.h"
#include "error/TavixErrorHandler.h"

namespace tavix::assembler {

namespace {

// One element of a DC operand as placed in the operand's image.
struct PlacedElement {
    int64_t location;
    size_t size;
    ElementRelocation relocation;
};

// The section a relocation record names: a common section's own name, else one blank.
std::string relocationSectionName(const std::string& sectionName) {
    return (!sectionName.empty() && sectionName.front() == '!') ? sectionName : std::string(" ");
}

// Two relocatable elements can share one relocation record when they follow each other
// and hold the same bytes: the loader relocates the first and copies it onto the rest.
bool sameRelocatedField(const PlacedElement& first, const PlacedElement& previous, const PlacedElement& next,
                        const std::vector<uint8_t>& image, int64_t imageLocation) {
    if (next.size != first.size || next.relocation.sectionName != first.relocation.sectionName ||
        next.location != previous.location + static_cast<int64_t>(previous.size)) {
        return false;
    }
    return std::memcmp(image.data() + (first.location - imageLocation), image.data() + (next.location - imageLocation),
                       first.size) == 0;
}

// One relocation record for each run of equal relocatable elements of an operand whose
// bytes are `image`, at `imageLocation`.
void addRelocationRecords(ASMGenerator& generator, const std::vector<PlacedElement>& relocatable,
                          const std::vector<uint8_t>& image, int64_t imageLocation) {
    for (size_t first = 0; first < relocatable.size();) {
        size_t next = first + 1;
        while (next < relocatable.size() &&
               sameRelocatedField(relocatable[first], relocatable[next - 1], relocatable[next], image, imageLocation)) {
            ++next;
        }
        generator.addRelocateSymbolRecord(new RelocateSymbolRecord(
            relocatable[first].location, static_cast<int64_t>(relocatable[first].size),
            static_cast<int64_t>(next - first), relocationSectionName(relocatable[first].relocation.sectionName)));
        first = next;
    }
}

// Offset of the next operand of a statement at `location`: an operand with duplication
// factor 0 and no length (0F) aligns it in a control section. The layout moved the
// statement itself when no storage comes before such an operand.
uint64_t alignedOffset(const Instruction& statement, const DataOperandShape& shape, uint64_t offset) {
    if (!statement.isCsect() || shape.alignment == 0 || offset == 0) {
        return offset;
    }
    const uint64_t location = static_cast<uint64_t>(statement.getLocationCounterInt()) + offset;
    const uint64_t remainder = location % shape.alignment;
    return remainder == 0 ? offset : offset + (shape.alignment - remainder);
}

} // namespace

void ASMGenerator::translateDC(Instruction& instruction) {
    instruction.setTranslated(true);
    const OperandVec* operands = instruction.getOperandVec();
    if (operands == nullptr) {
        return;
    }
    TavixErrorHandler& errors = *TavixErrorHandler::getErrorHandler();
    AddressConstantContext context{module, *evaluator, *this, instruction};
    // A copy located at each element in turn, so that "*" is the element's own location;
    // made at the first address constant.
    Instruction* elementStatement = nullptr;

    uint64_t offset = 0;
    size_t operandNumber = 0;
    DataOperandShape shape;
    for (const Operand* operand : *operands) {
        ++operandNumber;
        if (!shapeDataOperand(operand, instruction, shape)) {
            continue;
        }
        if (shape.duplication == 0) {
            offset = alignedOffset(instruction, shape, offset);
            continue;
        }
        const int64_t operandLocation = instruction.getLocationCounterInt() + static_cast<int64_t>(offset);
        const uint64_t operandSize = shape.size();
        offset += operandSize;
        if (shape.data->getNominalValueExprList() == nullptr) {
            // A DC written with a leading 0 may hold DS-style operands: they have no bytes to give.
            errors.pushError(CODEGEN_EXPRESSION_EMPTY, shape.data,
                             "NO NOMINAL VALUE IN DC OPERAND " + std::to_string(operandNumber) + " (" +
                                 shape.data->getDataTypeString() + ")");
            continue;
        }

        const DataType type = shape.data->getDataTypeEnum();
        const ConstantKind kind = constantKindOf(type);
        if (kind == ConstantKind::UNSUPPORTED) {
            errors.pushSevere(CODEGEN_NOT_SUPPORTED_INSTRUCTION, instruction.getOpcode(), instruction.getOpcodeString());
            continue;
        }

        std::vector<uint8_t> image(operandSize, 0);
        std::vector<PlacedElement> relocatable;
        for (int64_t repetition = 0; repetition < shape.duplication; ++repetition) {
            const uint64_t repetitionOffset = static_cast<uint64_t>(repetition) * shape.valuesSize;
            for (const NominalValue& value : shape.values) {
                const uint64_t elementOffset = repetitionOffset + value.offset;
                const int64_t elementLocation = operandLocation + static_cast<int64_t>(elementOffset);
                uint8_t* element = image.data() + elementOffset;
                ElementRelocation relocation;
                if (kind == ConstantKind::TEXT && repetition > 0) {
                    // A text constant converts the same way every time.
                    std::memcpy(element, image.data() + value.offset, value.size);
                } else if (kind == ConstantKind::TEXT) {
                    if (const auto failure = convertNominalText(type, *value.text, element, value.size)) {
                        errors.pushSevere(failure->code, &instruction, failure->detail);
                    }
                } else if (kind == ConstantKind::ADDRESS) {
                    if (elementStatement == nullptr) {
                        elementStatement = newNode<Instruction>(instruction);
                    }
                    elementStatement->setLocationCounter(elementLocation);
                    relocation = translateAddressElement(context, value.expression, *elementStatement, element,
                                                         value.size);
                } else {
                    relocation = translateBaseDisplacementElement(context, value.expression, element, value.size);
                }
                if (relocation.relocatable) {
                    relocatable.push_back({elementLocation, value.size, relocation});
                }
            }
        }

        addTextRecord(new TextRecordData(static_cast<uint64_t>(operandLocation), image.data(), operandSize, false));
        addInternalSymbolRecord(new InternalSymbolRecord(instruction.getNameString(), operandLocation,
                                                         moduleName, static_cast<int64_t>(operandSize)));
        addRelocationRecords(*this, relocatable, image, operandLocation);
    }
}

void ASMGenerator::translateDS(Instruction& instruction) {
    instruction.setTranslated(true);
    const OperandVec* operands = instruction.getOperandVec();
    if (operands == nullptr) {
        return;
    }
    uint64_t total = 0;
    DataOperandShape shape;
    for (const Operand* operand : *operands) {
        if (shapeDataOperand(operand, instruction, shape)) {
            total = alignedOffset(instruction, shape, total) + shape.size();
        }
    }
    if (total > ObjectWriter::maxProgramSize) {
        TavixErrorHandler::getErrorHandler()->pushError(
            CODEGEN_EXPRESSION_INVALID, &instruction,
            std::to_string(total) + " BYTES EXCEED THE PROGRAM SIZE LIMIT OF " +
                std::to_string(ObjectWriter::maxProgramSize) + " BYTES");
        return;
    }
    if (total < 1) {
        return;
    }
    const int64_t location = instruction.getLocationCounterInt();
    addTextRecord(new TextRecordData(static_cast<uint64_t>(location), nullptr, total, true));
    addInternalSymbolRecord(new InternalSymbolRecord(instruction.getNameString(), location, moduleName,
                                                     static_cast<int64_t>(total)));
}

} // namespace tavix::assembler
