#pragma once
// The host file of an open data set. Input reads the file itself, a regular
// file up to its length at open (never what an extension in progress
// appends); every other access is a CommittedFile: the data set is written
// whole at commit or not at all (an extension written front to back appends
// in place and is cut off again unless committed), a device or pipe
// (/dev/null, a FIFO) is written directly, and a path that cannot be written
// (a directory) is refused at open. Every open first undoes what an extender
// that has ended left (Extension.h). A cataloged data set's file under the
// root is opened as the root's descriptor proves it at open, never by its name
// again (DataSetRootPath.h openProvedFile). The first failure is reported as a
// run-time message, naming the file and the cause.
#include <cstdio>
#include <memory>
#include <optional>
#include <string>

#include "common/files/CommittedFile.h"
#include "common/LibraryLocal.h"
#include "host/vexa/StreamBytes.h"

namespace tavix::host {

enum class FileAccess {
    Read,     // the file as it is
    Replace,  // starts empty
    Extend,   // the file's records, positioned after the last
    Update,   // the file's records, positioned at the first
    Rewrite   // as Update, each block rewritten at its own length: a regular file read
              // front to back is rewritten in place (CommittedFile::Start::UpdateInPlace)
};

class DataFile {
public:
    DataFile() = default;
    DataFile(const DataFile&) = delete;
    DataFile& operator=(const DataFile&) = delete;
    ~DataFile();

    // 0, or VEXA_ERR_IO / VEXA_ERR_NOT_FOUND (Read of a missing file).
    // `sequential`: read or written front to back, a regular file in large
    // chunks (a positioned read would fetch a whole chunk, so random access
    // keeps the C library's buffer).
    // `writer`: a host path a DD names is the user's, refused under the data-set root.
    // `extensionRecords`: where the record of an extension of a cataloged data set's file
    // is kept when its file system keeps no extended attributes (its catalog entry,
    // host/store/CatalogExtensionRecords.h); none for other files.
    // `folder`: an output is written only in that folder (CommittedFile::requireFolder).
    int open(const std::string& path, FileAccess access, bool sequential = false,
             CommittedFile::Writer writer = CommittedFile::Writer::DataSetLayer,
             std::shared_ptr<ExtensionRecordStore> extensionRecords = nullptr,
             const std::optional<FileKey>& folder = std::nullopt);
    // Input from the file open on `fd` (taken over), `path` its name: as open() reads.
    int openInput(int fd, const std::string& path, bool sequential);
    // The stream, ready for a read at the current position (a stream
    // switching from writing to reading needs a positioning call).
    std::FILE* readFile() {
        if (lastUse_ == LastUse::Write) std::fseek(file_, 0, SEEK_CUR);
        lastUse_ = LastUse::Read;
        return file_;
    }
    // Positions the stream (fseek); false when the file refuses.
    bool seek(long offset, int whence);
    long size();
    bool isOpen() const { return file_ != nullptr; }
    bool writable() const { return access_ != FileAccess::Read; }

    // Writes at the current position; the data set then ends after it
    // (Replace and Extend write at the end anyway).
    int writeEnd(const void* data, std::size_t size) {
        const int result = writeAt(data, size);
        if (result == 0 && updating()) end_ = std::ftell(file_);
        return result;
    }
    // Writes at the current position, the rest of the data set kept.
    TAVIX_LIBRARY_LOCAL int writeAt(const void* data, std::size_t size);
    // Update: replaces the bytes from `from` to the current position by
    // `data`, the bytes after them kept (moved when the sizes differ); the
    // stream then stands after `data`. Rewritten in place, `data` is as long
    // as those bytes (else VEXA_ERR_RECORD_LENGTH) and takes their place at commit.
    int replaceBefore(long from, const void* data, std::size_t size);
    // writeAt after a write when the stream's buffer takes the bytes whole (no
    // system call, nothing that can fail); false, nothing written, otherwise.
    bool writeBuffered(const void* data, std::size_t size) {
        if (lastUse_ != LastUse::Write || output_->failed() || !writeStreamBytesBuffered(file_, data, size))
            return false;
        output_->wrote(size);
        return true;
    }
    // The data set ends here after a write (reads stop there).
    bool atWrittenEnd() { return file_ == nullptr || (end_ >= 0 && std::ftell(readFile()) >= end_); }

    // Replaces the file (or `target` when given) by what was written; after a
    // failed write it abandons instead and gives VEXA_ERR_IO. With
    // Existing::Keep a file at `target` is kept: VEXA_ERR_EXISTS, what was
    // written abandoned.
    int commit(const std::string& target = "",
               CommittedFile::Existing existing = CommittedFile::Existing::Replace);
    // Closes without changing the file.
    void abandon();

private:
    enum class LastUse { None, Read, Write };

    bool updating() const { return access_ == FileAccess::Update || access_ == FileAccess::Rewrite; }
    // Rewritten in place: file_ reads the file up to its length at open, output_ journals the blocks.
    bool inPlace() const { return output_ && output_->updatedDescriptor() >= 0; }
    // Closes file_ when it is not the output's stream.
    void closeReadStream();

    int outputFailure();
    // Gives file_ the buffer when it is a regular file, before its first read or write.
    void attachBuffer();

    std::FILE* file_ = nullptr;             // the stream read or written
    std::unique_ptr<char[]> buffer_;        // file_'s buffer; outlives it (declared before output_)
    std::unique_ptr<CommittedFile> output_; // every access but Read
    bool reported_ = false;                 // the output's failure is reported
    FileAccess access_ = FileAccess::Read;
    LastUse lastUse_ = LastUse::None;
    long end_ = -1;  // where a sequential write ended the data set; -1 none
};

// True when `path` exists and is no regular file (a device or a pipe).
bool isSpecialFile(const std::string& path);

} // namespace tavix::host
