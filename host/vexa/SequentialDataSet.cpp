/*
 * Moves records between the program's area and a file, standard output or nothing, one call at a
 * time. start opens the first part and must succeed before the other calls; reading opens the
 * later parts as each one ends, and close commits the file or flushes standard output. openPart
 * decides whether whole fixed records may take a short path past the general readRecords and
 * writeRecords. For updates, read remembers where a block began and rewrite uses that place up.
 */
#include "host/vexa/SequentialDataSet.h"

#include <cerrno>
#include <string>

#include "common/RunTimeMessage.h"
#include "common/LostOutput.h"
#include "common/StandardOutputFailure.h"
#include "common/files/DataSetRootPath.h"
#include "host/VexaCodes.h"
#include "host/DataSetRoot.h"
#include "host/store/CatalogExtensionRecords.h"
#include "host/vexa/StreamBytes.h"

namespace tavix::host {

SequentialDataSet::SequentialDataSet(std::vector<SequentialPart> parts, FileAccess access)
    : parts_(std::move(parts)), access_(access) {}

// The short-path state is cleared first, so a failed open or a part that is no file cannot leave a
// stream of the previous part in use. An index past the last part is no error: current_ then marks
// the end of the concatenation.
int SequentialDataSet::openPart(std::size_t part) {
    current_ = part;
    fixedInput_ = nullptr;
    fixedOutput_ = false;
    if (part >= parts_.size() || !isFile(part)) return 0;
    const auto writer = parts_[part].kind == DdKind::HostPath ? CommittedFile::Writer::User
                                                              : CommittedFile::Writer::DataSetLayer;
    const RecordLayout& format = parts_[part].format;
    // A line's length follows its text, so a line data set is updated on a copy.
    const FileAccess access = access_ == FileAccess::Rewrite && format.kind == RecordKind::Line ? FileAccess::Update
                                                                                                : access_;
    const int result =
        file_.open(parts_[part].path, access, true, writer, catalogExtensionRecords(parts_[part].dsname, dataSetRoot));
    // Without a positive record length there is nothing to compare a request with, so such a part
    // stays on the general path.
    if (result != 0 || format.kind != RecordKind::Fixed || format.lrecl <= 0) return result;
    fixedLrecl_ = format.lrecl;
    // Input is never written, so it has no written end; Update may end the data set early.
    if (access_ == FileAccess::Read) fixedInput_ = file_.readFile();
    // Update and Rewrite get neither short path, because their reads have to pass through the code
    // that keeps blockStart_.
    fixedOutput_ = access_ == FileAccess::Replace || access_ == FileAccess::Extend;
    return 0;
}

// openPart has already moved current_ to the part that failed, so this names the right one. errno
// is still needed from the failed open: no call that may change it belongs between the two.
int SequentialDataSet::partFailure(int result) {
    const SequentialPart& part = parts_[current_];
    const std::string file = part.dsname.empty() ? part.path : part.dsname + " (" + part.path + ")";
    runTimeMessage("TAVIX: cannot read " + file + ": " +
                   notProvedCause(part.path, result == VEXA_ERR_NOT_FOUND ? ENOENT : errno));
    return result;
}

// Only the first part is tested; readRecords passes over later parts that are not files.
int SequentialDataSet::start() {
    if (parts_.empty()) return VEXA_ERR_BAD_REQUEST;
    if (parts_[0].kind == DdKind::Sysout && access_ == FileAccess::Read) return VEXA_ERR_BAD_REQUEST;
    return openPart(0);
}

// On entry *length is the capacity of the area, on return the length of the record.
int SequentialDataSet::read(const void* key, int keyLength, void* area, int* length, int flags) {
    if ((key != nullptr && keyLength > 0) || area == nullptr || length == nullptr) return VEXA_ERR_BAD_REQUEST;
    // This path leaves blockStart_ alone, so it neither begins nor ends a block.
    if ((flags & VEXA_FLAG_IF_FITS) != 0) return readIfFits(area, length);
    // A whole fixed record the stream's buffer holds: what the general path does, in one copy.
    if (fixedInput_ != nullptr && *length >= fixedLrecl_ &&
        readStreamBytesBuffered(fixedInput_, area, static_cast<std::size_t>(fixedLrecl_))) {
        *length = fixedLrecl_;
        return 0;
    }
    if (!updating()) return readRecords(area, length);
    const bool further = (flags & VEXA_FLAG_BLOCK) != 0;
    // The position is taken before reading, as it is the block's start. With 80-byte records, a
    // plain read at 160 sets 160, a second read with VEXA_FLAG_BLOCK keeps it, and rewrite then
    // replaces bytes 160 to 319.
    if (!further) blockStart_ = isFile(current_) ? std::ftell(file_.readFile()) : -1;
    const int result = readRecords(area, length);
    // The end of data after a block's first record ends a short block, which stays to be rewritten.
    if (result < 0 && !(further && result == VEXA_ERR_END_OF_DATA)) blockStart_ = -1;
    return result;
}

int SequentialDataSet::rewrite(const void* key, int keyLength, const void* data, int length, int flags) {
    if ((key != nullptr && keyLength > 0) || data == nullptr || !updating() || blockStart_ < 0)
        return VEXA_ERR_BAD_REQUEST;
    const HostRecord record(parts_[current_].format, data, length, (flags & VEXA_FLAG_BLOCK) != 0);
    if (record.size() < 0) return record.size();
    const long from = blockStart_;
    // Forgotten before the replacement, so a second rewrite needs a new read even when this one
    // fails. A wrong length, returned above, leaves the block available.
    blockStart_ = -1;
    return file_.replaceBefore(from, record.data(), static_cast<std::size_t>(record.size()));
}

int SequentialDataSet::readRecords(void* area, int* length) {
    if (access_ == FileAccess::Replace || access_ == FileAccess::Extend) return VEXA_ERR_BAD_REQUEST;
    // Saved because readRecord writes to *length, and the next part must be offered the full
    // capacity again.
    const int capacity = *length;
    while (current_ < parts_.size()) {
        if (isFile(current_) && !file_.atWrittenEnd()) {
            const int result = readRecord(file_.readFile(), parts_[current_].format, static_cast<unsigned char*>(area),
                                          capacity, length);
            if (result != VEXA_ERR_END_OF_DATA) return result;
        }
        // Only plain input goes on to another part; an update ends with its single file.
        if (access_ != FileAccess::Read) break;
        // The same file_ serves each part in turn, so the finished one is let go before the next
        // is opened.
        file_.abandon();
        const int next = openPart(current_ + 1);
        if (next < 0) return partFailure(next);
    }
    *length = 0;
    return VEXA_ERR_END_OF_DATA;
}

// The next record of the current part only: the end of a part ends the block.
int SequentialDataSet::readIfFits(void* area, int* length) {
    if (access_ == FileAccess::Replace || access_ == FileAccess::Extend) return VEXA_ERR_BAD_REQUEST;
    if (current_ >= parts_.size() || !isFile(current_) || file_.atWrittenEnd()) return VEXA_ERR_END_OF_DATA;
    return readRecordIfFits(file_.readFile(), parts_[current_].format, static_cast<unsigned char*>(area), *length,
                            length);
}

int SequentialDataSet::write(const void* key, int keyLength, const void* data, int length, int flags) {
    if ((key != nullptr && keyLength > 0) || (data == nullptr && length > 0)) return VEXA_ERR_BAD_REQUEST;
    // One fixed record (a block write of one record is the same bytes).
    if (fixedOutput_ && length == fixedLrecl_) {
        const auto bytes = static_cast<std::size_t>(length);
        // With LRECL 80 a length of 80 comes here, while a block of 160 goes through writeRecords.
        // writeAt takes the record when writeBuffered does not.
        return file_.writeBuffered(data, bytes) ? 0 : file_.writeAt(data, bytes);
    }
    return writeRecords(data, length, flags);
}

int SequentialDataSet::writeRecords(const void* data, int length, int flags) {
    if (access_ == FileAccess::Read) return VEXA_ERR_BAD_REQUEST;
    const SequentialPart& part = parts_[0];
    const HostRecord record(part.format, data, length, (flags & VEXA_FLAG_BLOCK) != 0);
    // Tested before the cast, which would turn a negative code into a huge size. DUMMY output is
    // thus held to the format's lengths too.
    if (record.size() < 0) return record.size();
    const auto bytes = static_cast<std::size_t>(record.size());
    switch (part.kind) {
    case DdKind::Dummy: return 0;
    case DdKind::Sysout:
        wroteStandardOutput_ = true;
        // Cleared so that the value noted after a short write does not stem from an earlier call.
        errno = 0;
        if (std::fwrite(record.data(), 1, bytes, stdout) == bytes) return 0;
        noteStandardOutputFailure(errno);
        return standardOutputRefused();
    default: return file_.writeEnd(record.data(), bytes);
    }
}

// The message appears once per data set, but each refused call still returns the error.
int SequentialDataSet::standardOutputRefused() {
    if (!standardOutputReported_) runTimeMessage("TAVIX: cannot write standard output: " + standardOutputFailure());
    standardOutputReported_ = true;
    noteOutputLost();
    return VEXA_ERR_IO;
}

// The stream belongs to file_, so the short paths end before the commit. A lost standard output is
// reported only if this data set wrote to it.
int SequentialDataSet::close() {
    fixedInput_ = nullptr;
    fixedOutput_ = false;
    if (!parts_.empty() && parts_[0].kind == DdKind::Sysout) {
        // Whichever writer of standard output met its failure, this data set's lines went with it.
        return flushStandardOutput() || !wroteStandardOutput_ ? 0 : standardOutputRefused();
    }
    return file_.commit();
}

} // namespace tavix::host
