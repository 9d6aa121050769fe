#pragma once
// The object records that the code generator collects while it translates a module, and
// from which the object writer builds the .asmo file. Records are immutable after their
// constructor. LC is a location counter value: an offset from the start of the program
// image, which begins at 0.
#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include "assembler/AST/SmallObjectPool.h"
#include "assembler/Codegen/InstructionFormat.h"

namespace tavix::assembler {

// Base of the record classes. A run makes a few records per statement: they come from
// the small-object pool.
class Record {
public:
    static void* operator new(std::size_t size) { return SmallObjectPool::allocate(size); }
    static void operator delete(void* record, std::size_t size) { SmallObjectPool::deallocate(record, size); }
};

// The size of one control section.
class ProgramSizeRecord : public Record {
public:
    ProgramSizeRecord(std::string name, uint64_t size);
    uint64_t getProgramSize() const { return programSize; }

private:
    std::string programName;
    uint64_t programSize;
    int8_t amode = 0; // not set by the constructor and not read
    int8_t rmode = 0;
};

// The program's addressing and residency modes (AddressModeType values).
class ProgramOptionRecord : public Record {
public:
    ProgramOptionRecord(std::string name, int8_t amode, int8_t rmode);
    const std::string& getName() const { return name; }
    int8_t getAMODE() const { return amode; }
    int8_t getRMODE() const { return rmode; }

private:
    std::string name;
    int8_t amode;
    int8_t rmode;
};

// One piece of the absolute path of the intermediate source.
class ProgramPathRecord : public Record {
public:
    ProgramPathRecord(std::string piece, int8_t wholeCount, int8_t currentCount);
    const std::string& getPathData() const { return path_data; }
    int8_t getWholeCount() const { return whole_count; }
    int8_t getCurrentCount() const { return current_count; }

private:
    std::string path_data;
    int8_t whole_count;
    int8_t current_count;
};

// One statement's operation text, name field, line and LC (written with -g only).
class ProgramDebugRecord : public Record {
public:
    ProgramDebugRecord(std::string opcode, std::string name, int32_t line, int64_t locationCount);
    const std::string& GetOpcodeString() const { return opcode_string; }
    const std::string& GetNameString() const { return name_string; }
    int32_t GetLineNo() const { return line_number; }
    int64_t GetLocationCount() const { return location_counter; }

private:
    std::string opcode_string;
    std::string name_string;
    int32_t line_number;
    int64_t location_counter;
};

// A label with its location; the text is "(" module ")" label, e.g. (PAYROLL)LOOP.
class LabelRecord : public Record {
public:
    LabelRecord(int64_t lc, const std::string& moduleName, const std::string& label);
    const std::string& getLabel() const { return Lable; }
    int64_t getLC() const { return LC; }

private:
    std::string Lable;
    int64_t LC;
};

// An entry point: a section name of CSECT or START, or an ENTRY name.
class EntryRecord : public Record {
public:
    EntryRecord(std::string name, int64_t lc);
    int64_t getLocationCount() const { return locationCount; }
    const std::string& getEntryName() const { return entryName; }

private:
    int64_t locationCount;
    std::string entryName;
};

// A reference to a symbol defined in another program: the loader loads the program that
// defines it and stores the symbol's address into the field at LC of allocSize bytes.
// A record of size referenceOnlySize has no field: the program is loaded and nothing is
// stored (a plain EXTRN, which reserves no storage).
class ExternalSymbolRecord : public Record {
public:
    static constexpr int64_t referenceOnlySize = 0;

    ExternalSymbolRecord(std::string name, int64_t lc, int64_t size);
    const std::string& getSymbolName() const { return symbolName; }
    int64_t getLocationCount() const { return locationCount; }
    int64_t getAllocSize() const { return allocSize; }

private:
    std::string symbolName;
    int64_t locationCount;
    int64_t allocSize;
};

// The storage of a DC or DS statement.
class InternalSymbolRecord : public Record {
public:
    InternalSymbolRecord(std::string name, int64_t lc, std::string program, int64_t size);
    const std::string& getSymbolName() const { return symbolName; }
    const std::string& getProgramName() const { return program; }
    int64_t getLocationCount() const { return locationCount; }
    int64_t getAllocSize() const { return allocSize; }

private:
    std::string symbolName;
    std::string program;
    int64_t locationCount;
    int64_t allocSize;
};

// Consecutive address fields to relocate at load time. A section name that begins with
// "!" names a common section whose addresses the fields hold; any other text means the
// program itself.
class RelocateSymbolRecord : public Record {
public:
    RelocateSymbolRecord(int64_t lc, int64_t elemSize, int64_t count, std::string sectionName);
    int64_t getLocationCount() const { return locationCount; }
    int64_t getElemSize() const { return elemSize; }
    int64_t getDuplicationFactor() const { return duplicationFactor; }
    const std::string& getCommonSectionName() const { return commonSectionName; }

private:
    int64_t locationCount;
    int64_t elemSize;
    int64_t duplicationFactor;
    std::string commonSectionName;
};

// Bytes of the program image at an LC. The record owns its bytes.
class TextRecord : public Record {
public:
    TextRecord() = default;
    // Records of every format are freed through this type.
    virtual ~TextRecord() = default;
    TextRecord(const TextRecord&) = delete;
    TextRecord& operator=(const TextRecord&) = delete;

    uint64_t getLocationCount() const { return locationCount; }
    size_t getLength() const { return length; }
    const uint8_t* getData() const {
        return dataPtr != nullptr ? dataPtr.get() : (length != 0 ? instructionBytes.data() : nullptr);
    }
    // True for storage reserved by DS, which stays zero in the image.
    bool GetIsDSInstruction() const { return is_DS_; }

protected:
    // Fills the record with one machine instruction of the format.
    void encode(uint64_t lc, InstructionFormat format, const InstructionFields& fields);

    uint64_t locationCount = 0;
    std::unique_ptr<uint8_t[]> dataPtr;
    uint32_t length = 0; // at most ObjectWriter::maxProgramSize; 4 bytes keep a record per statement small
    bool is_DS_ = false;
    // The bytes of an encoded instruction are kept in the record itself.
    std::array<uint8_t, 8> instructionBytes{};
};

// Constant or reserved storage (DC, DS, CCW) of at most ObjectWriter::maxProgramSize bytes.
// The bytes are copied; null bytes give `length` zero bytes.
class TextRecordData : public TextRecord {
public:
    TextRecordData(uint64_t lc, const uint8_t* bytes, size_t length, bool isDS);
};

// One encoder per instruction format: the constructor encodes the instruction at `lc`.
// Registers, masks (in r1 or r3) and encoded lengths (length - 1) are 4- or 8-bit fields;
// what does not fit its field is cut.
class TextRecordE : public TextRecord {
public:
    TextRecordE(uint64_t lc, int32_t opcode);
};
class TextRecordI : public TextRecord {
public:
    TextRecordI(uint64_t lc, int32_t opcode, uint8_t i1);
};
class TextRecordRR : public TextRecord {
public:
    TextRecordRR(uint64_t lc, int32_t opcode, uint8_t r1, uint8_t r2);
};
class TextRecordRRE : public TextRecord {
public:
    TextRecordRRE(uint64_t lc, int32_t opcode, uint8_t r1, uint8_t r2);
};
class TextRecordRI : public TextRecord {
public:
    TextRecordRI(uint64_t lc, int32_t opcode, uint8_t r1, int16_t i2);
};
class TextRecordRIL : public TextRecord {
public:
    TextRecordRIL(uint64_t lc, int32_t opcode, uint8_t r1, int32_t i2);
};
class TextRecordRSa : public TextRecord {
public:
    TextRecordRSa(uint64_t lc, int32_t opcode, uint8_t r1, uint8_t r3, int32_t d2, uint8_t b2);
};
class TextRecordRSI : public TextRecord {
public:
    TextRecordRSI(uint64_t lc, int32_t opcode, uint8_t r1, uint8_t r3, int16_t i2);
};
class TextRecordRSLa : public TextRecord {
public:
    TextRecordRSLa(uint64_t lc, int32_t opcode, int32_t d1, uint8_t l1, uint8_t b1);
};
class TextRecordRSY : public TextRecord {
public:
    TextRecordRSY(uint64_t lc, int32_t opcode, uint8_t r1, uint8_t r3, int32_t d2, uint8_t b2);
};
class TextRecordRX : public TextRecord {
public:
    TextRecordRX(uint64_t lc, int32_t opcode, uint8_t r1, int32_t d2, uint8_t x2, uint8_t b2);
};
class TextRecordRXY : public TextRecord {
public:
    TextRecordRXY(uint64_t lc, int32_t opcode, uint8_t r1, int32_t d2, uint8_t x2, uint8_t b2);
};
class TextRecordS : public TextRecord {
public:
    TextRecordS(uint64_t lc, int32_t opcode, int16_t d2, uint8_t b2);
};
class TextRecordSI : public TextRecord {
public:
    TextRecordSI(uint64_t lc, int32_t opcode, int32_t d1, uint8_t b1, int8_t i2);
};
class TextRecordSIL : public TextRecord {
public:
    TextRecordSIL(uint64_t lc, uint16_t opcode, int32_t d1, uint8_t b1, int16_t i2);
};
class TextRecordSIY : public TextRecord {
public:
    TextRecordSIY(uint64_t lc, int32_t opcode, int32_t d1, uint8_t b1, int8_t i2);
};
class TextRecordSSa : public TextRecord {
public:
    TextRecordSSa(uint64_t lc, int32_t opcode, int32_t d1, uint8_t l, uint8_t b1, int32_t d2, uint8_t b2);
};
class TextRecordSSb : public TextRecord {
public:
    TextRecordSSb(uint64_t lc, int32_t opcode, int32_t d1, uint8_t l1, uint8_t b1, int32_t d2, uint8_t l2,
                  uint8_t b2);
};
class TextRecordSSc : public TextRecord {
public:
    TextRecordSSc(uint64_t lc, int32_t opcode, int32_t d1, uint8_t l1, uint8_t b1, int32_t d2, uint8_t b2,
                  int8_t i3);
};
class TextRecordSSe : public TextRecord {
public:
    TextRecordSSe(uint64_t lc, int32_t opcode, uint8_t r1, int32_t d2, uint8_t b2, uint8_t r3, int32_t d4,
                  uint8_t b4);
};
class TextRecordSSf : public TextRecord {
public:
    TextRecordSSf(uint64_t lc, int32_t opcode, int32_t d1, uint8_t b1, int32_t d2, uint8_t l2, uint8_t b2);
};
class TextRecordSSE : public TextRecord {
public:
    TextRecordSSE(uint64_t lc, int32_t opcode, uint8_t b1, int16_t d1, uint8_t b2, int16_t d2);
};

} // namespace tavix::assembler
