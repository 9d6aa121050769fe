/*
 * Builds the records that the code generator collects and the object writer later reads. Most
 * constructors only store their arguments, taking strings by value and moving them in. Text
 * records also produce or copy bytes: encode packs an instruction into the record's own buffer,
 * while TextRecordData takes finished data and moves to separate storage when that buffer is too
 * small.
 */
#include "assembler/Codegen/Record.h"

#include <algorithm>
#include <utility>

namespace tavix::assembler {

ProgramSizeRecord::ProgramSizeRecord(std::string name, uint64_t size)
    : programName(std::move(name)), programSize(size)
{
}

ProgramOptionRecord::ProgramOptionRecord(std::string name, int8_t amode, int8_t rmode)
    : name(std::move(name)), amode(amode), rmode(rmode)
{
}

ProgramPathRecord::ProgramPathRecord(std::string piece, int8_t wholeCount, int8_t currentCount)
    : path_data(std::move(piece)), whole_count(wholeCount), current_count(currentCount)
{
}

ProgramDebugRecord::ProgramDebugRecord(std::string opcode, std::string name, int32_t line,
                                       int64_t locationCount)
    : opcode_string(std::move(opcode)), name_string(std::move(name)), line_number(line),
      location_counter(locationCount)
{
}

// Module MAIN and label LOOP give "(MAIN)LOOP", which keeps equal labels of different modules
// apart.
LabelRecord::LabelRecord(int64_t lc, const std::string& moduleName, const std::string& label)
    : Lable("(" + moduleName + ")" + label), LC(lc)
{
}

EntryRecord::EntryRecord(std::string name, int64_t lc) : locationCount(lc), entryName(std::move(name)) {}

ExternalSymbolRecord::ExternalSymbolRecord(std::string name, int64_t lc, int64_t size)
    : symbolName(std::move(name)), locationCount(lc), allocSize(size)
{
}

InternalSymbolRecord::InternalSymbolRecord(std::string name, int64_t lc, std::string program, int64_t size)
    : symbolName(std::move(name)), program(std::move(program)), locationCount(lc), allocSize(size)
{
}

RelocateSymbolRecord::RelocateSymbolRecord(int64_t lc, int64_t elemSize, int64_t count,
                                           std::string sectionName)
    : locationCount(lc), elemSize(elemSize), duplicationFactor(count),
      commonSectionName(std::move(sectionName))
{
}

void TextRecord::encode(uint64_t lc, InstructionFormat format, const InstructionFields& fields)
{
    locationCount = lc;
    length = static_cast<uint32_t>(instructionLength(format));
    // encodeInstruction writes without knowing the buffer's size, so the longest format has to
    // fit.
    static_assert(sizeof(instructionBytes) >= 6, "instructions have at most 6 bytes");
    encodeInstruction(format, fields, instructionBytes.data());
}

TextRecordData::TextRecordData(uint64_t lc, const uint8_t* bytes, size_t length, bool isDS)
{
    locationCount = lc;
    this->length = static_cast<uint32_t>(length);
    // Up to 8 bytes stay in the record, like an instruction's; more get storage of their own.
    uint8_t* data = instructionBytes.data();
    // With the 8-byte buffer, 8 bytes stay inside and 9 are allocated; the record owns that
    // storage through dataPtr.
    if (length > instructionBytes.size()) {
        dataPtr = std::make_unique<uint8_t[]>(length); // zero-filled
        data = dataPtr.get();
    }
    // A null pointer means there are no contents to copy, only a length.
    if (bytes != nullptr) {
        std::copy_n(bytes, length, data);
    }
    // The object writer leaves such a record out of the program image, whatever bytes it holds.
    is_DS_ = isDS;
}

} // namespace tavix::assembler
