#include "host/vexa/DataFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <system_error>
#include <vector>

#include "common/files/DataSetMark.h"
#include "common/files/DataSetRootPath.h"
#include "common/files/Extension.h"
#include "common/files/OutputPath.h"
#include "common/RunTimeMessage.h"
#include "common/StandardDescriptors.h"
#include "host/VexaCodes.h"
#include "host/vexa/BoundedStream.h"
#include "host/vexa/StreamBytes.h"

namespace fs = std::filesystem;

namespace tavix::host {

namespace {
// Bytes a system call reads or writes; setvbuf without a buffer would keep
// the C library's few KiB.
constexpr std::size_t kBufferSize = std::size_t{1} << 18;

// The descriptor `path` is read on: the process's own descriptor when the path names
// one that is no regular file (a pipe, a terminal, a socket, which Linux does not
// reopen), read where it stands; else the path opened, a regular file read from its
// start as a data set is; a data set's file as the root proves it (`dataSet`).
// -1 with errno set.
int openForReading(const std::string& path, bool dataSet) {
    if (dataSet) return openProvedFile(path, O_RDONLY | O_CLOEXEC);
    const OutputPlace place = outputPlace(path);
    struct stat status {};
    if (place.kind == OutputPlace::Kind::Descriptor && ::fstat(place.descriptor, &status) == 0 &&
        !S_ISREG(status.st_mode))
        return ::fcntl(place.descriptor, F_DUPFD_CLOEXEC, 0);
    return ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
}

// `path` for reading: of a regular file the bytes it holds once what an
// extender that has ended left unfinished is undone, and only those before an
// extension in progress; anything else as it is. A standard input the process
// was started without is refused (EBADF), never read as empty; so is a directory
// (EISDIR). `extensionRecords`: see DataFile::open.
std::FILE* openCommittedAt(int fd, const std::string& path, ExtensionRecordStore* extensionRecords) {
    struct stat status {};
    if (::fstat(fd, &status) == 0 && S_ISDIR(status.st_mode)) {
        ::close(fd);
        errno = EISDIR;
        return nullptr;
    }
    markDataSetData(fd, path);
    if (S_ISREG(status.st_mode)) {
        // Of a file without an extension, what it held before an extension could begin.
        const long before = status.st_size;
        const long oldLength = recoverExtension(fd, path, extensionRecords).oldLength;
        if (fstat(fd, &status) != 0) status.st_size = 0;
        return openBoundedStream(fd, std::min<long>(oldLength >= 0 ? oldLength : before, status.st_size));
    }
    std::FILE* file = fdopen(fd, "rb");
    if (file == nullptr) {
        const int error = errno;
        ::close(fd);
        errno = error;
    }
    return file;
}

std::FILE* openCommitted(const std::string& path, bool dataSet, ExtensionRecordStore* extensionRecords) {
    if (!dataSet && !closedAtStartCause(path).empty()) {
        errno = EBADF;
        return nullptr;
    }
    const int fd = openForReading(path, dataSet);
    return fd < 0 ? nullptr : openCommittedAt(fd, path, extensionRecords);
}
} // namespace

bool isSpecialFile(const std::string& path) {
    std::error_code error;
    const fs::file_status status = fs::status(path, error);
    return !error && fs::exists(status) && !fs::is_regular_file(status) && !fs::is_directory(status);
}

DataFile::~DataFile() { abandon(); }

int DataFile::openInput(int fd, const std::string& path, bool sequential) {
    abandon();
    access_ = FileAccess::Read;
    lastUse_ = LastUse::None;
    end_ = -1;
    file_ = openCommittedAt(fd, path, nullptr);
    if (file_ == nullptr) return VEXA_ERR_IO;
    if (sequential) attachBuffer();
    return 0;
}

int DataFile::open(const std::string& path, FileAccess access, bool sequential, CommittedFile::Writer writer,
                   std::shared_ptr<ExtensionRecordStore> extensionRecords, const std::optional<FileKey>& folder) {
    abandon();
    access_ = access;
    lastUse_ = LastUse::None;
    end_ = -1;
    // Written front to back, an extension appends in place and an update rewrites its blocks in
    // place; a direct data set may rewrite old blocks or write past the end, so it works on a copy.
    const auto start = access == FileAccess::Replace                  ? CommittedFile::Start::Empty
                       : access == FileAccess::Extend && sequential  ? CommittedFile::Start::ExtendInPlace
                       : access == FileAccess::Rewrite && sequential ? CommittedFile::Start::UpdateInPlace
                                                                      : CommittedFile::Start::CopyOfTarget;
    const bool startsInPlace =
        start == CommittedFile::Start::ExtendInPlace || start == CommittedFile::Start::UpdateInPlace;
    // A data set's file under the root is opened as the root proves it, never by its name again.
    const bool dataSet = writer == CommittedFile::Writer::DataSetLayer && !dataSetRootName(path).empty();
    if (access == FileAccess::Read) {
        file_ = openCommitted(path, dataSet, extensionRecords.get());
        if (file_ == nullptr) return errno == ENOENT ? VEXA_ERR_NOT_FOUND : VEXA_ERR_IO;
        if (sequential) attachBuffer();
        return 0;
    }
    // What an extender that has ended left unfinished is cut off first (an
    // extension in place does so as it begins).
    const UnfinishedExtension pending =
        !startsInPlace ? recoverExtension(path, extensionRecords.get()) : UnfinishedExtension{};
    if (pending.oldLength >= 0) {
        runTimeMessage("TAVIX: cannot write " + path + ": " + pending.why);
        return VEXA_ERR_IO;
    }
    output_ = std::make_unique<CommittedFile>(path, writer, std::move(extensionRecords));
    if (folder) output_->requireFolder(*folder);
    reported_ = false;
    if (!output_->open(start)) return outputFailure();
    file_ = output_->stream();
    if (inPlace()) {
        // The blocks are read from the file itself, up to its length at open (never the journal).
        const int fd = ::fcntl(output_->updatedDescriptor(), F_DUPFD_CLOEXEC, 0);
        file_ = fd < 0 ? nullptr : openBoundedStream(fd, static_cast<long>(output_->updatedLength()));
        if (file_ == nullptr) {
            output_->fail(errno);
            return outputFailure();
        }
    }
    if (sequential) attachBuffer();
    if (access == FileAccess::Extend) std::fseek(file_, 0, SEEK_END);
    return 0;
}

void DataFile::attachBuffer() {
    // A pipe or device keeps the library's buffer, so that its reader gets the
    // data as soon as before.
    if (!isRegularFileStream(file_)) return;
    if (!buffer_) buffer_ = std::make_unique_for_overwrite<char[]>(kBufferSize);
    std::setvbuf(file_, buffer_.get(), _IOFBF, kBufferSize);
}

// Reports the output's first failure once: VEXA_ERR_IO.
int DataFile::outputFailure() {
    if (!reported_) runTimeMessage("TAVIX: " + output_->failure());
    reported_ = true;
    return VEXA_ERR_IO;
}

bool DataFile::seek(long offset, int whence) {
    lastUse_ = LastUse::None;
    return std::fseek(file_, offset, whence) == 0;
}

int DataFile::replaceBefore(long from, const void* data, std::size_t size) {
    if (!updating() || from < 0) return VEXA_ERR_BAD_REQUEST;
    const long to = std::ftell(readFile());
    if (inPlace()) {
        // A block keeps its length; the stream stands after it already.
        if (to < from || static_cast<long>(size) != to - from) return VEXA_ERR_RECORD_LENGTH;
        output_->rewriteInPlace(from, data, size);
        return output_->failed() ? outputFailure() : 0;
    }
    const long end = end_ >= 0 ? end_ : this->size();
    if (to < from || end < to) return VEXA_ERR_BAD_REQUEST;
    std::vector<char> rest;
    if (static_cast<long>(size) != to - from) {
        rest.resize(static_cast<std::size_t>(end - to));
        if (!rest.empty() && std::fread(rest.data(), 1, rest.size(), readFile()) != rest.size()) return VEXA_ERR_IO;
    }
    if (!seek(from, SEEK_SET)) return VEXA_ERR_IO;
    int result = writeAt(data, size);
    if (result == 0 && !rest.empty()) result = writeAt(rest.data(), rest.size());
    if (result != 0) return result;
    // Fewer bytes leave the old last ones behind: the data set ends before them.
    if (end_ >= 0 || static_cast<long>(size) < to - from) end_ = end - (to - from) + static_cast<long>(size);
    return seek(from + static_cast<long>(size), SEEK_SET) ? 0 : VEXA_ERR_IO;
}

long DataFile::size() {
    const long position = std::ftell(file_);
    seek(0, SEEK_END);
    const long end = std::ftell(file_);
    seek(position, SEEK_SET);
    return end;
}

int DataFile::writeAt(const void* data, std::size_t size) {
    // Rewritten in place, the file takes only its own blocks again (replaceBefore).
    if (!writable() || inPlace()) return VEXA_ERR_BAD_REQUEST;
    if (lastUse_ == LastUse::Read) std::fseek(file_, 0, SEEK_CUR);
    lastUse_ = LastUse::Write;
    if (output_->failed()) return outputFailure();
    errno = 0;
    if (writeStreamBytes(file_, data, size) != size) {
        output_->fail(errno);
        return outputFailure();
    }
    output_->wrote(size);
    return 0;
}

int DataFile::commit(const std::string& target, CommittedFile::Existing existing) {
    if (file_ == nullptr) return 0;
    if (!output_) {  // input
        abandon();
        return 0;
    }
    closeReadStream();
    file_ = nullptr;
    if (end_ >= 0) output_->truncate(end_);
    if (!(target.empty() ? output_->commit() : output_->commitAs(target, existing))) {
        if (!output_->targetKept()) return outputFailure();
        output_.reset();
        return VEXA_ERR_EXISTS;
    }
    output_.reset();
    return 0;
}

void DataFile::closeReadStream() {
    if (file_ != nullptr && (!output_ || file_ != output_->stream())) std::fclose(file_);
    file_ = nullptr;
}

void DataFile::abandon() {
    closeReadStream();
    output_.reset();
}

} // namespace tavix::host
