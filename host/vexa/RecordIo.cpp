/*
 * Takes records out of a byte stream and checks those about to be written. readRecord picks one of
 * four readers by the record kind; a record too long for the area gives VEXA_ERR_RECORD_LENGTH,
 * while readRecordIfFits goes back to its start instead, so that it can be read again. On output
 * HostRecord has recordBytes check the length, and puts before a U block the descriptor word that
 * readUndefined expects.
 */
#include "host/vexa/RecordIo.h"

#include <algorithm>
#include <cstring>

#include "host/VexaCodes.h"
#include "host/vexa/BoundedStream.h"
#include "host/vexa/StreamBytes.h"

namespace tavix::host {
namespace {

// True when the X'0D' just read is followed by X'0A' (taken): both end the line.
bool endsLine(std::FILE* file) {
    // Looks one byte ahead and puts it back if it is no X'0A', so a lone X'0D' stays data of the
    // line. One byte of pushback is what the C library guarantees.
    const int next = getc_unlocked(file);
    if (next == kLineFeed) return true;
    if (next != EOF) ungetc(next, file);
    return false;
}

// After a line longer than the record: a regular file's rest of the line is skipped, so
// the next read gets the next line; from a device or a pipe, where a line may never
// end, the next read goes on in the same line.
void skipLongLine(std::FILE* file) {
    if (!isRegularFileStream(file)) return;
    for (int c = getc_unlocked(file); c != EOF && c != kLineFeed; c = getc_unlocked(file)) {
    }
}

// A line of at most `capacity` bytes, read no further than one byte past them.
int readLine(std::FILE* file, unsigned char* area, int capacity, int* length) {
    // End of data is reported only when no byte is left; an empty line is a record of length 0.
    int c = getc_unlocked(file);
    if (c == EOF) return std::ferror(file) ? VEXA_ERR_IO : VEXA_ERR_END_OF_DATA;
    int count = 0;
    for (; c != EOF && c != kLineFeed; c = getc_unlocked(file)) {
        if (c == kCarriageReturn && endsLine(file)) break;
        // Tested after the line end, so a line of exactly `capacity` bytes fits. With capacity 3,
        // "ABC" returns 0, while "ABCD" stops at the D with *length 3 and VEXA_ERR_RECORD_LENGTH.
        if (count == capacity) {
            *length = count;
            skipLongLine(file);
            return std::ferror(file) ? VEXA_ERR_IO : VEXA_ERR_RECORD_LENGTH;
        }
        area[count++] = static_cast<unsigned char>(c);
    }
    // The loop also ends at EOF, so a last line without a line feed is a full record; a read error
    // looks the same to getc and is told apart here.
    if (std::ferror(file)) return VEXA_ERR_IO;
    *length = count;
    return 0;
}

// Skips `count` bytes, or to the end of the file.
void skip(std::FILE* file, long count) {
    // In a regular file a seek beyond the end succeeds, and the next read then finds the end of
    // the data.
    if (std::fseek(file, count, SEEK_CUR) != 0) std::fseek(file, 0, SEEK_END);
}

int readFixed(std::FILE* file, int lrecl, unsigned char* area, int capacity, int* length) {
    if (lrecl <= 0) return VEXA_ERR_BAD_REQUEST;
    // Only what fits is read, the rest skipped, so the next read starts at a record boundary: with
    // LRECL 80 and an area of 50, 50 bytes are returned and 30 skipped.
    const int wanted = std::min(lrecl, capacity);
    const std::size_t got = readStreamBytes(file, area, wanted);
    // A shorter piece at the end of the file is still a record: 20 bytes left of 80 give *length
    // 20.
    if (got == 0) return std::ferror(file) ? VEXA_ERR_IO : VEXA_ERR_END_OF_DATA;
    *length = static_cast<int>(got);
    if (wanted < lrecl) {
        skip(file, lrecl - wanted);
        return VEXA_ERR_RECORD_LENGTH;
    }
    return 0;
}

int readVariable(std::FILE* file, int lrecl, unsigned char* area, int capacity, int* length) {
    unsigned char rdw[kRdwLength];
    const std::size_t got = readStreamBytes(file, rdw, sizeof rdw);
    if (got == 0) return std::ferror(file) ? VEXA_ERR_IO : VEXA_ERR_END_OF_DATA;
    const int size = rdwRecordLength(rdw);
    // After a bad descriptor word the next record cannot be located, so the stream goes to its end
    // and the next read reports end of data. An LRECL of 0 sets no upper limit.
    if (got < sizeof rdw || size < 4 || (lrecl > 0 && size > lrecl)) {
        std::fseek(file, 0, SEEK_END);
        return VEXA_ERR_RECORD_LENGTH;
    }
    if (size > capacity) {
        // The size counts the 4 bytes of the word already read: for a record of 24, 20 are
        // skipped.
        skip(file, size - 4);
        return VEXA_ERR_RECORD_LENGTH;
    }
    // The program gets the descriptor word in front of the data, and *length includes it.
    std::copy(rdw, rdw + 4, area);
    const std::size_t data = readStreamBytes(file, area + 4, size - 4);
    if (data < static_cast<std::size_t>(size - 4)) return std::ferror(file) ? VEXA_ERR_IO : VEXA_ERR_RECORD_LENGTH;
    *length = size;
    return 0;
}

// A U block after its descriptor word: its length from 0 to BLKSIZE.
int readUndefined(std::FILE* file, int blksize, unsigned char* area, int capacity, int* length) {
    unsigned char bdw[kRdwLength];
    const std::size_t got = readStreamBytes(file, bdw, sizeof bdw);
    if (got == 0) return std::ferror(file) ? VEXA_ERR_IO : VEXA_ERR_END_OF_DATA;
    // The word counts itself, so 104 stands for a block of 100. Unlike a V record, the block is
    // handed over without its word, and a length of 0 is valid.
    const int size = rdwRecordLength(bdw) - kRdwLength;
    if (got < sizeof bdw || size < 0 || (blksize > 0 && size > blksize)) {
        std::fseek(file, 0, SEEK_END);
        return VEXA_ERR_RECORD_LENGTH;
    }
    if (size > capacity) {
        skip(file, size);
        return VEXA_ERR_RECORD_LENGTH;
    }
    if (readStreamBytes(file, area, static_cast<std::size_t>(size)) < static_cast<std::size_t>(size))
        return std::ferror(file) ? VEXA_ERR_IO : VEXA_ERR_RECORD_LENGTH;
    *length = size;
    return 0;
}

} // namespace

RecordLayout recordLayoutOf(const std::string& recfm, int lrecl, int blksize) {
    // A RECFM that is not recognised is taken as fixed; without a positive LRECL, reading or
    // writing it is then refused.
    return RecordLayout{recordKindOf(recfm).value_or(RecordKind::Fixed), lrecl, blksize};
}

int readRecord(std::FILE* file, const RecordLayout& format, unsigned char* area, int capacity, int* length) {
    // The `count == capacity` test in readLine would never stop at a negative capacity, and the
    // line would run past the area.
    if (capacity < 0) return VEXA_ERR_BAD_REQUEST;
    switch (format.kind) {
    case RecordKind::Line: return readLine(file, area, capacity, length);
    case RecordKind::Fixed: return readFixed(file, format.lrecl, area, capacity, length);
    case RecordKind::Variable: return readVariable(file, format.lrecl, area, capacity, length);
    case RecordKind::Undefined: return readUndefined(file, format.blksize, area, capacity, length);
    }
    return VEXA_ERR_BAD_REQUEST;
}

int readRecordIfFits(std::FILE* file, const RecordLayout& format, unsigned char* area, int capacity, int* length) {
    const long at = std::ftell(file);
    // A stream without a position, such as a pipe, could not be put back, so it is refused before
    // anything is read.
    if (at < 0) return VEXA_ERR_BUFFER_TOO_SMALL;
    const int result = readRecord(file, format, area, capacity, length);
    if (result != VEXA_ERR_RECORD_LENGTH) return result;
    // The failed try may have filled the area and set *length to the shortened size, so the caller
    // has to set *length again before it retries.
    std::clearerr(file);
    return std::fseek(file, at, SEEK_SET) == 0 ? VEXA_ERR_BUFFER_TOO_SMALL : VEXA_ERR_IO;
}

// The records of a V block: each after a descriptor word of 4 to LRECL, filling `length`.
int variableBlockBytes(const RecordLayout& format, const unsigned char* data, int length) {
    // Each size is at least 4, so the loop always advances. Records of 10 and 14 in a block of 24
    // move the offset from 0 to 10 to 24.
    for (int offset = 0; offset < length;) {
        if (length - offset < kRdwLength) return VEXA_ERR_RECORD_LENGTH;
        const int size = rdwRecordLength(data + offset);
        if (size < kRdwLength || size > length - offset || (format.lrecl > 0 && size > format.lrecl))
            return VEXA_ERR_RECORD_LENGTH;
        offset += size;
    }
    // An empty block never enters the loop and is refused here.
    return length > 0 ? length : VEXA_ERR_RECORD_LENGTH;
}

// Returns how many of the bytes given are to be written, or a VEXA_ERR_ code.
int recordBytes(const RecordLayout& format, const unsigned char* data, int length, bool block) {
    if (length < 0) return VEXA_ERR_RECORD_LENGTH;
    switch (format.kind) {
    case RecordKind::Line: return length;
    case RecordKind::Fixed:
        if (format.lrecl <= 0) return VEXA_ERR_BAD_REQUEST;
        // With LRECL 80 a block may hold 240 bytes but not 200; a single record has to be exactly
        // 80.
        if (length == format.lrecl || (block && length > 0 && length % format.lrecl == 0)) return length;
        return VEXA_ERR_RECORD_LENGTH;
    case RecordKind::Variable: {
        if (block) return variableBlockBytes(format, data, length);
        if (length < 4) return VEXA_ERR_RECORD_LENGTH;
        const int size = rdwRecordLength(data);
        if (size < 4 || size > length || (format.lrecl > 0 && size > format.lrecl)) return VEXA_ERR_RECORD_LENGTH;
        // The descriptor word decides, not the length passed: 100 bytes whose word says 24 give a
        // record of 24.
        return size;
    }
    case RecordKind::Undefined:
        // kLongestBlock holds even when BLKSIZE is 0 and sets no limit.
        if (length > kLongestBlock || (format.blksize > 0 && length > format.blksize)) return VEXA_ERR_RECORD_LENGTH;
        return length;
    }
    return VEXA_ERR_BAD_REQUEST;
}

HostRecord::HostRecord(const RecordLayout& format, const void* data, int length, bool block)
    : data_(data), size_(recordBytes(format, static_cast<const unsigned char*>(data), length, block)) {
    // The other kinds keep just the caller's pointer, so that data has to outlive this object.
    if (format.kind != RecordKind::Undefined || size_ < 0) return;
    framed_.resize(static_cast<std::size_t>(kRdwLength + size_));
    // A block of 100 bytes becomes 104, with 104 in its word.
    setRdw(framed_.data(), kRdwLength + size_);
    if (size_ > 0) std::memcpy(framed_.data() + kRdwLength, data, static_cast<std::size_t>(size_));
    // Added last, since the lines above need the length without the word.
    size_ += kRdwLength;
}

} // namespace tavix::host
