// CCW, CCW0 (format-0 channel command words) and CNOP.
#include <cstring>
#include <string>

#include "assembler/AST/Instruction.h"
#include "assembler/AST/Word.h"
#include "assembler/AST/Operand.h"
#include "assembler/Codegen/ASMGenerator.h"
#include "assembler/Codegen/TranslateDataDefinitionAddress.h"
#include "assembler/Codegen/Evaluator.h"
#include "common/CommUtils.h"
#include "error/TavixErrorHandler.h"

namespace tavix::assembler {

namespace {

// Byte 0 holds the command, bytes 1 to 3 the data address, byte 4 the flags and bytes 6 and 7 the
// count; byte 5 stays zero.
constexpr size_t ccwSize = 8;
constexpr size_t ccwOperandCount = 4;
constexpr int64_t dataAddressOffset = 1; // bytes 1 to 3
constexpr int64_t dataAddressSize = 3;

// Null stands for an omitted operand; translateCCW then leaves that operand's bytes zero.
const Expression* firstExpressionOf(const Operand* operand) {
    if (operand == nullptr || operand->getExpressionVec() == nullptr || operand->getExpressionVec()->empty()) {
        return nullptr;
    }
    return operand->getExpressionVec()->front();
}

} // namespace

// The statement is marked translated before the operand check, so a wrong operand count is
// reported once and leaves no record behind.
void ASMGenerator::translateCCW(Instruction& instruction) {
    instruction.setTranslated(true);
    const OperandVec* operands = instruction.getOperandVec();
    if (operands == nullptr || operands->size() != ccwOperandCount) {
        TavixErrorHandler::getErrorHandler()->pushSevere(CODEGEN_NOT_SUPPORTED_INSTRUCTION, instruction.getOpcode(),
                                                         instruction.getOpcodeString());
        return;
    }
    const int64_t location = instruction.getLocationCounterInt();
    uint8_t ccw[ccwSize] = {};

    if (const Expression* command = firstExpressionOf((*operands)[0])) {
        ccw[0] = static_cast<uint8_t>(evaluator->evalAbsoluteExprToInt64(command, location) & 0xFF);
    }
    bool relocatable = false;
    std::string sectionName;
    if (const Expression* dataAddress = firstExpressionOf((*operands)[1])) {
        int8_t relocCnt = 0;
        const int64_t address = evaluator->evalRelocExprToInt(dataAddress, relocCnt, sectionName, &instruction);
        uint8_t word[4] = {};
        // The address is converted as a full word, then its high byte is dropped: 01 00 23 45 puts
        // 00 23 45 into the CCW.
        CommUtils::convAddr(std::to_string(address).c_str(), sizeof(word), word);
        std::memcpy(ccw + dataAddressOffset, word + 1, dataAddressSize); // the low 24 bits
        // Only a value that moves with the program needs relocation. The difference of two
        // addresses in one section counts 0 and stays a plain number, as does a dummy section's
        // offset.
        relocatable = relocCnt == 1 && isLoadedAddress(module, sectionName);
    }
    if (const Expression* flags = firstExpressionOf((*operands)[2])) {
        // Only the high four flag bits are kept: X'4F' is stored as X'40'.
        ccw[4] = static_cast<uint8_t>(evaluator->evalAbsoluteExprToInt64(flags, location) & 0xF0);
    }
    if (const Expression* count = firstExpressionOf((*operands)[3])) {
        const int64_t value = evaluator->evalAbsoluteExprToInt64(count, location);
        CommUtils::convHalf(std::to_string(value).c_str(), 2, ccw + 6);
    }

    // The record copies the bytes, so the local array may go out of scope.
    addTextRecord(new TextRecordData(static_cast<uint64_t>(location), ccw, ccwSize, false));
    // For a CCW at 0x100 the loader relocates the three bytes at 0x101, leaving the command byte
    // alone.
    if (relocatable) {
        // The loader treats every name that does not begin with "!" as the program itself.
        addRelocateSymbolRecord(
            new RelocateSymbolRecord(location + dataAddressOffset, dataAddressSize, 1, sectionName));
    }
}

// Both operations give the same bytes and the same records.
void ASMGenerator::translateCCW0(Instruction& instruction) {
    translateCCW(instruction);
}

// CNOP reserves and aligns nothing.
void ASMGenerator::translateCNOP(Instruction& instruction) {
    instruction.setTranslated(true);
}

} // namespace tavix::assembler
