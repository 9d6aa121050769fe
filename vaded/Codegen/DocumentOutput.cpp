// Writing a document to its file or standard stream.
#include "vaded/Codegen/DocumentOutput.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <iostream>
#include <vector>

#include "common/files/CommittedFile.h"

namespace tavix_vaded {

namespace {

int standardOutputFd = STDOUT_FILENO;

} // namespace

int DocumentOutput::standardOutput()
{
    return standardOutputFd;
}

void DocumentOutput::setStandardOutput(int fd)
{
    standardOutputFd = fd;
}

DocumentOutput::DocumentOutput(std::string name) : name_(std::move(name)) {}

DocumentOutput::~DocumentOutput()
{
    discard();
}

bool DocumentOutput::open()
{
    if (name_ == "stdout" || name_ == "stderr") {
        streamFd_ = name_ == "stdout" ? standardOutputFd : STDERR_FILENO;
        spool_ = std::tmpfile();
        if (spool_ == nullptr) {
            fail(errno);
        }
    } else {
        file_ = std::make_unique<tavix::CommittedFile>(name_);
        if (!file_->open()) {
            error_ = file_->error();
        }
    }
    return error_.empty();
}

void DocumentOutput::write(std::string_view text)
{
    if (!error_.empty() || text.empty()) {
        return;
    }
    if (file_ != nullptr) {
        file_->write(text);
        startWriteBack(text.size());
    } else if (spool_ != nullptr && std::fwrite(text.data(), 1, text.size(), spool_) != text.size()) {
        fail(errno);
    }
}

bool DocumentOutput::commit()
{
    if (file_ != nullptr) {
        if (!file_->commit() && error_.empty()) {
            error_ = file_->error();
        }
        file_.reset();
    } else if (spool_ != nullptr && error_.empty()) {
        if (streamFd_ == STDERR_FILENO) {
            std::cerr << std::flush;
        }
        copySpoolTo(streamFd_);
    }
    discard();
    return error_.empty();
}

bool DocumentOutput::copySpoolTo(int fd)
{
    if (std::fflush(spool_) != 0 || std::fseek(spool_, 0, SEEK_SET) != 0) {
        fail(errno);
        return false;
    }
    std::vector<char> block(1 << 16);
    for (;;) {
        const std::size_t size = std::fread(block.data(), 1, block.size(), spool_);
        if (size == 0) {
            if (std::ferror(spool_) != 0) {
                fail(EIO);
            }
            return error_.empty();
        }
        if (const int error = tavix::writeAll(fd, block.data(), size); error != 0) {
            fail(error);
            return false;
        }
    }
}

void DocumentOutput::startWriteBack(std::size_t written)
{
    // The file's pages are handed to the disk every so many bytes, while the document is
    // still being made, so that the commit waits for the last ones only.
    constexpr std::size_t WriteBackStep = std::size_t{8} << 20;
    unsynced_ += written;
    if (unsynced_ >= WriteBackStep && file_->stream() != nullptr) {
        unsynced_ = 0;
        // Only a hint: a file that cannot take it (a pipe, a device) is written all the same.
        ::sync_file_range(::fileno(file_->stream()), 0, 0, SYNC_FILE_RANGE_WRITE);
    }
}

void DocumentOutput::discard()
{
    file_.reset();
    if (spool_ != nullptr) {
        std::fclose(spool_);
        spool_ = nullptr;
    }
}

void DocumentOutput::fail(int error)
{
    if (error_.empty()) {
        error_ = std::strerror(error != 0 ? error : EIO);
    }
}

} // namespace tavix_vaded
