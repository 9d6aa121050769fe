/*
 * Serialises the generator's record lists into an object file of fixed-size records. For each list
 * entry a write function fills a zeroed RecordBytes at the offsets given by the shared layouts and
 * passes it to ObjectFile. writeObject fixes the order of the kinds and starts with the program
 * size, because the total computed there also sets the size of the image that the text records are
 * cut from. A failure after opening leads to discard, so the target path changes only when the
 * final commit succeeds.
 */
#include "assembler/Codegen/ObjectWriter.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <limits>
#include <new>
#include <vector>

#include "common/ObjectRecordLayout.h"
#include "common/files/CommittedFile.h"
#include "common/RecordType.h"

namespace tavix::assembler {
namespace {

constexpr size_t recordSize = objectRecordSize;
constexpr size_t textBytesPerRecord = TextRecordLayout::data.length;

// One record being filled: 80 bytes, 0 wherever nothing is put. Integers are little-endian.
class RecordBytes {
public:
    // Byte 0 is taken by the kind, so the fields put afterwards must start at offset 1 or later.
    explicit RecordBytes(RecordType kind) { bytes_[0] = static_cast<uint8_t>(kind); }

    void putByte(RecordField field, uint8_t value) { bytes_[field.offset] = value; }

    // The low field.length bytes of the value.
    void putInt(RecordField field, uint64_t value)
    {
        // X'1234' in a 4-byte field is stored as 34 12 00 00. Higher bytes that do not fit are
        // dropped, and negative numbers cast by the callers keep their two's complement bytes. A
        // field may have at most 8 bytes, since the shift has to stay below 64.
        for (size_t i = 0; i < field.length; ++i) {
            bytes_[field.offset + i] = static_cast<uint8_t>(value >> (8 * i));
        }
    }

    void putBytes(RecordField field, const uint8_t* data, size_t count)
    {
        // Data longer than the field is cut so that it cannot run into the next field; shorter
        // data leaves zeros behind it.
        std::copy_n(data, std::min(count, field.length), &bytes_[field.offset]);
    }

    // The first min(size, width) bytes of the text; the rest of the field stays as it is.
    void putText(RecordField field, const std::string& text, size_t width)
    {
        // No NUL is added. A text shorter than the field is followed by the zeros of the fresh
        // record, but one that fills the field has no terminator. The width is a separate argument
        // so that a caller can reserve bytes at the end, and it must not exceed the field's
        // length.
        std::copy_n(text.begin(), std::min(text.size(), width), &bytes_[field.offset]);
    }
    void putText(RecordField field, const std::string& text) { putText(field, text, field.length); }

    // A name field with its length byte, which keeps the full length modulo 256.
    void putName(RecordField lengthByte, RecordField field, const std::string& name)
    {
        putByte(lengthByte, static_cast<uint8_t>(name.size()));
        putText(field, name);
    }

    const uint8_t* data() const { return bytes_.data(); }

private:
    std::array<uint8_t, recordSize> bytes_{};
};

// The output file, written whole: a failed or discarded file leaves the path as it was.
class ObjectFile {
public:
    // Nothing is created yet; open() has to succeed before the first write.
    explicit ObjectFile(const std::string& name) : name_(name), file_(name) {}

    bool open()
    {
        if (!file_.open()) {
            std::fprintf(stderr, "tavixa: cannot create object file %s: %s\n", name_.c_str(), file_.error().c_str());
            return false;
        }
        return true;
    }

    // Gives no result of its own. Callers write record after record without checks and learn from
    // close() whether the file is complete.
    void write(const RecordBytes& record) { file_.write(record.data(), recordSize); }

    // Puts the file in place; true when every record reached it.
    bool close()
    {
        if (!file_.commit()) {
            std::fprintf(stderr, "tavixa: cannot write object file %s: %s\n", name_.c_str(), file_.error().c_str());
            return false;
        }
        return true;
    }

    void discard() { file_.abandon(); }

private:
    std::string name_;
    CommittedFile file_;
};

// Kind 6: the sum of the control-section sizes (kept at the largest value rather than wrapping).
uint64_t writeProgramSizeRecord(const std::vector<ProgramSizeRecord*>& records, ObjectFile& file)
{
    uint64_t total = 0;
    for (const ProgramSizeRecord* record : records) {
        const uint64_t size = record->getProgramSize();
        // Comparing with the room left avoids an overflow in the test itself: with 10 left and a
        // size of 20 the total becomes the maximum. Such a total is far above maxProgramSize, so
        // writeTextRecord rejects it, whereas a wrapped one could pass as a small program.
        total = size > std::numeric_limits<uint64_t>::max() - total ? std::numeric_limits<uint64_t>::max()
                                                                    : total + size;
    }
    // Written even when the list is empty, with a size of 0.
    RecordBytes bytes(RECORD_PROGRAM_SIZE);
    bytes.putInt(ProgramSizeRecordLayout::size, total);
    file.write(bytes);
    return total;
}

void writeProgramOptionRecord(const std::vector<ProgramOptionRecord*>& records, ObjectFile& file)
{
    for (const ProgramOptionRecord* record : records) {
        using Layout = ProgramOptionRecordLayout;
        RecordBytes bytes(RECORD_PROGRAM_OPTION);
        // This name field is padded with blanks, not zeros. The blanks must go in first, because
        // the name then overwrites only as many of them as it has characters.
        bytes.putText(Layout::name, std::string(Layout::name.length, ' '));
        bytes.putText(Layout::name, record->getName());
        bytes.putByte(Layout::amode, static_cast<uint8_t>(record->getAMODE()));
        bytes.putByte(Layout::rmode, static_cast<uint8_t>(record->getRMODE()));
        file.write(bytes);
    }
}

void writePathRecord(const std::vector<ProgramPathRecord*>& records, ObjectFile& file)
{
    for (const ProgramPathRecord* record : records) {
        using Layout = CodePathRecordLayout;
        RecordBytes bytes(RECORD_CODE_PATH);
        bytes.putByte(Layout::wholeCount, static_cast<uint8_t>(record->getWholeCount()));
        bytes.putByte(Layout::currentCount, static_cast<uint8_t>(record->getCurrentCount()));
        // A piece longer than the path field would be cut here, so the path has to be split to fit
        // before it becomes records. The file keeps the pieces in list order.
        bytes.putText(Layout::path, record->getPathData());
        file.write(bytes);
    }
}

void writeEntryRecord(const std::vector<EntryRecord*>& records, ObjectFile& file)
{
    for (const EntryRecord* record : records) {
        using Layout = EntryRecordLayout;
        RecordBytes bytes(RECORD_ENTRY);
        // maxExternalNameLength is the length of this name field; only names up to that limit are
        // stored whole.
        bytes.putName(Layout::nameLength, Layout::name, record->getEntryName());
        bytes.putInt(Layout::location, static_cast<uint64_t>(record->getLocationCount()));
        file.write(bytes);
    }
}

void writeLabelRecord(const std::vector<LabelRecord*>& records, ObjectFile& file)
{
    for (const LabelRecord* record : records) {
        using Layout = LabelRecordLayout;
        RecordBytes bytes(RECORD_LABEL);
        // The text already includes the module name in parentheses, as LabelRecord builds it, so
        // that prefix takes up part of the field and counts in the length byte.
        bytes.putName(Layout::textLength, Layout::text, record->getLabel());
        bytes.putInt(Layout::location, static_cast<uint64_t>(record->getLC()));
        file.write(bytes);
    }
}

// The loader loads the program that defines each external name and stores the name's
// address into the field at the record's location. A field size of 0
// (ExternalSymbolRecord::referenceOnlySize, a plain EXTRN) means no field: the program is
// still loaded and the name resolved, but nothing is stored, so EXTRN never overwrites code
// or data. Address constants carry their own field's location and size.
void writeExternalSymbolRecord(const std::vector<ExternalSymbolRecord*>& records, ObjectFile& file)
{
    for (const ExternalSymbolRecord* record : records) {
        using Layout = ExternalSymbolRecordLayout;
        RecordBytes bytes(RECORD_EXTERNAL_SYMBOL);
        bytes.putName(Layout::nameLength, Layout::name, record->getSymbolName());
        bytes.putInt(Layout::location, static_cast<uint64_t>(record->getLocationCount()));
        bytes.putInt(Layout::size, static_cast<uint64_t>(record->getAllocSize()));
        file.write(bytes);
    }
}

void writeInternalSymbolRecord(const std::vector<InternalSymbolRecord*>& records, ObjectFile& file)
{
    for (const InternalSymbolRecord* record : records) {
        using Layout = SymbolRecordLayout;
        RecordBytes bytes(RECORD_SYMBOL);
        bytes.putName(Layout::nameLength, Layout::name, record->getSymbolName());
        // Unlike the external symbol record, this one names a program as well, with a length byte
        // of its own.
        bytes.putName(Layout::programLength, Layout::program, record->getProgramName());
        bytes.putInt(Layout::location, static_cast<uint64_t>(record->getLocationCount()));
        bytes.putInt(Layout::size, static_cast<uint64_t>(record->getAllocSize()));
        file.write(bytes);
    }
}

void writeDebugRecord(const std::vector<ProgramDebugRecord*>& records, ObjectFile& file)
{
    for (const ProgramDebugRecord* record : records) {
        using Layout = DebugInfoRecordLayout;
        RecordBytes bytes(RECORD_DEBUG_INFO);
        bytes.putInt(Layout::location, static_cast<uint64_t>(record->GetLocationCount()));
        // The cast to 32 bits comes before the widening to 64, so a negative line number is not
        // sign-extended into the upper half.
        bytes.putInt(Layout::line, static_cast<uint32_t>(record->GetLineNo()));
        // Neither text has a length byte; the zero fill marks the end of one that is shorter than
        // its field.
        bytes.putText(Layout::opcode, record->GetOpcodeString());
        bytes.putText(Layout::name, record->GetNameString());
        file.write(bytes);
    }
}

// Kind 4: the program image, 76 bytes a record. Text of DS storage stays zero; a later
// text record overwrites an earlier one.
bool writeTextRecord(const std::vector<TextRecord*>& records, uint64_t programSize, ObjectFile& file)
{
    // Tested before the allocation, so an oversized or saturated total never asks for memory. A
    // size of exactly 134217728 bytes is accepted.
    if (programSize > ObjectWriter::maxProgramSize) {
        std::printf("CURRENT PROGRAM SIZE = [%llu]\n", static_cast<unsigned long long>(programSize));
        std::printf("LIMITED PROGRAM SIZE = [%llu]\n", static_cast<unsigned long long>(ObjectWriter::maxProgramSize));
        // Brings the two sizes out before the error message, which goes to the other stream.
        std::fflush(stdout);
        std::fprintf(stderr, "TAVIXA: PROGRAM SIZE IS TOO BIG\n");
        return false;
    }
    std::vector<uint8_t> image;
    try {
        // resize sets each byte to zero, so gaps between text records, left for instance by
        // alignment, come out as zeros.
        image.resize(programSize);
    } catch (const std::bad_alloc&) {
        std::fprintf(stderr, "tavixa: not enough memory for the program image of %llu bytes\n",
                     static_cast<unsigned long long>(programSize));
        return false;
    }
    for (const TextRecord* record : records) {
        // Skipped before the bounds check: storage without contents and empty records have nothing
        // to copy, so their location cannot make the write fail.
        if (record->GetIsDSInstruction() || record->getLength() == 0) {
            continue;
        }
        const uint64_t location = record->getLocationCount();
        // The location is compared first so that the subtraction cannot wrap. With a program size
        // of 100 and a location of 96, a length of 4 fits and a length of 8 is refused.
        if (location > programSize || record->getLength() > programSize - location) {
            std::fprintf(stderr, "tavixa: %zu bytes of text at location %llu lie outside the program image of %llu bytes\n",
                         record->getLength(), static_cast<unsigned long long>(location),
                         static_cast<unsigned long long>(programSize));
            return false;
        }
        std::copy_n(record->getData(), record->getLength(), image.begin() + static_cast<std::ptrdiff_t>(location));
    }
    // A 200-byte program gives records of 76, 76 and 48 bytes. No location is stored with them, so
    // a record's place in the image follows from its order, and only the last may be short. A
    // program size of 0 produces no text record.
    for (uint64_t offset = 0; offset < programSize; offset += textBytesPerRecord) {
        const size_t count = static_cast<size_t>(std::min<uint64_t>(textBytesPerRecord, programSize - offset));
        RecordBytes bytes(RECORD_TEXT);
        bytes.putByte(TextRecordLayout::count, static_cast<uint8_t>(count));
        bytes.putBytes(TextRecordLayout::data, image.data() + offset, count);
        file.write(bytes);
    }
    return true;
}

// At most 51 characters of the section name, so that its NUL byte stays in the record.
void writeRelocateSymbolRecord(const std::vector<RelocateSymbolRecord*>& records, ObjectFile& file)
{
    using Layout = RelocateRecordLayout;
    for (const RelocateSymbolRecord* record : records) {
        RecordBytes bytes(RECORD_RELOCATE);
        bytes.putInt(Layout::location, static_cast<uint64_t>(record->getLocationCount()));
        bytes.putInt(Layout::elemSize, static_cast<uint64_t>(record->getElemSize()));
        // Element size and repeat count go into one record, so a repeated constant does not need a
        // record per element.
        bytes.putInt(Layout::count, static_cast<uint64_t>(record->getDuplicationFactor()));
        bytes.putText(Layout::section, record->getCommonSectionName(), Layout::section.length - 1);
        file.write(bytes);
    }
}

void writeEndRecord(ObjectFile& file)
{
    // Only the kind byte is set; the other 79 bytes are zero.
    file.write(RecordBytes(RECORD_EOF));
}

} // namespace

bool ObjectWriter::writeObject(const std::string& outputFileName, bool debug_flag,
                               const ObjectRecordLists& records) const
{
    ObjectFile file(outputFileName);
    // open() has already printed the reason, and no record has been written that would need
    // discarding.
    if (!file.open()) {
        return false;
    }
    // Must run before the text records are written, since the returned total is both their limit
    // and the size of the image.
    const uint64_t programSize = writeProgramSizeRecord(records.programSizeRecordVector, file);
    writeProgramOptionRecord(records.programOptionRecordVector, file);
    writePathRecord(records.programPathRecordVector, file);
    writeEntryRecord(records.entryRecordVector, file);
    writeLabelRecord(records.labelRecordVector, file);
    writeExternalSymbolRecord(records.externalSymbolRecordVector, file);
    writeInternalSymbolRecord(records.internalSymbolRecordVector, file);
    if (debug_flag) {
        writeDebugRecord(records.debugRecordVector, file);
        std::printf("tavixa: produce .asmo file with debugging information\n");
    }
    if (!writeTextRecord(records.textRecordVector, programSize, file)) {
        // By now earlier records have been handed to the file, so it has to be abandoned
        // explicitly.
        file.discard();
        return false;
    }
    writeRelocateSymbolRecord(records.relocateSymbolRecordVector, file);
    writeEndRecord(file);
    // The commit comes after the end record, and the success message below only after the commit,
    // so the message is never printed for a file that is not in place.
    if (!file.close()) {
        file.discard();
        return false;
    }
    std::printf("tavixa: Program size of %s = %llu byte\n", outputFileName.c_str(),
                static_cast<unsigned long long>(programSize));
    return true;
}

} // namespace tavix::assembler
