/*
 * Replaces output files by way of a temporary sibling and a rename, and tells what kind of thing a
 * path names. A WholeFileWriter goes through open, any number of writes, then commit or discard;
 * bytes gather in a buffer that is emptied when the next piece does not fit and again at commit.
 * The first failure sets the error text, which turns later writes into no-ops and keeps commit
 * from renaming.
 */
#include "common/CommFile.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <iostream>
#include <sys/stat.h>
#include <unistd.h>

namespace tavix {

namespace {

namespace fs = std::filesystem;

constexpr std::size_t bufferSize = 1 << 20;

// Writes all bytes, across partial writes and interruptions: 0, or the errno of the failure.
int writeAll(int fd, const char* data, std::size_t size)
{
    // The kernel may take only part of the data: of 10 bytes with 4 taken, the next round offers
    // the remaining 6.
    while (size > 0) {
        const ssize_t written = ::write(fd, data, size);
        if (written < 0) {
            if (errno == EINTR) {
                continue;
            }
            return errno;
        }
        data += written;
        size -= static_cast<std::size_t>(written);
    }
    return 0;
}

// The file a link names; the path itself when it is no link or the link leads nowhere.
std::string followLink(const std::string& path)
{
    std::error_code error;
    if (!fs::is_symlink(fs::symlink_status(path, error))) {
        return path;
    }
    const fs::path target = fs::canonical(path, error);
    return error ? path : target.string();
}

// Resolves the existing part of the path and normalizes the rest, so a file not yet created can
// still be compared. On an error the path is only made absolute and normalized, with links left
// unresolved.
fs::path canonicalName(const std::string& path)
{
    std::error_code error;
    fs::path name = fs::weakly_canonical(path, error);
    if (error) {
        name = fs::absolute(path, error).lexically_normal();
    }
    return name;
}

} // namespace

WholeFileWriter::WholeFileWriter(std::string path) : path_(std::move(path)) {}

WholeFileWriter::~WholeFileWriter()
{
    discard();
}

bool WholeFileWriter::open()
{
    // With SIGXFSZ ignored, an oversized write returns an error that fail() can record. The action
    // belongs to the whole process, so the old one is kept for discard() to restore.
    struct sigaction ignore {};
    ignore.sa_handler = SIG_IGN;
    ::sigaction(SIGXFSZ, &ignore, &previousFileSizeAction_);
    signalChanged_ = true;

    target_ = followLink(path_);
    struct stat info {};
    // A target that does not exist yet fails stat and takes the temporary-file route below, like a
    // regular file.
    if (::stat(target_.c_str(), &info) == 0 && !S_ISREG(info.st_mode)) {
        if (S_ISDIR(info.st_mode)) {
            fail(EISDIR);
            return false;
        }
        // temporary_ stays empty on this route, which is how commit() knows there is nothing to
        // rename.
        fd_ = ::open(target_.c_str(), O_WRONLY | O_TRUNC | O_CLOEXEC);
        if (fd_ < 0) {
            fail(errno);
            return false;
        }
        return true;
    }
    const fs::path target(target_);
    const fs::path directory = target.has_parent_path() ? target.parent_path() : fs::path(".");
    // For out/a.txt and process 42 the first name tried is out/.a.txt.42.0; staying in the
    // target's directory lets rename work within one file system.
    const std::string stem = (directory / ("." + target.filename().string())).string() + "." +
                             std::to_string(::getpid()) + ".";
    for (int attempt = 0; fd_ < 0; ++attempt) {
        temporary_ = stem + std::to_string(attempt);
        // O_EXCL refuses a name already in use, so the loop moves on to the next number instead of
        // overwriting that file.
        fd_ = ::open(temporary_.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd_ < 0 && (errno != EEXIST || attempt == 100)) {
            // Without this, discard() would unlink a file that this writer did not create.
            temporary_.clear();
            fail(errno);
            return false;
        }
    }
    buffer_.reserve(bufferSize);
    return true;
}

void WholeFileWriter::write(const void* data, std::size_t size)
{
    if (fd_ < 0 || !error_.empty()) {
        return;
    }
    const char* bytes = static_cast<const char*>(data);
    // The buffer goes out first to keep the bytes in order: with 1,000,000 held and 100,000
    // arriving, the sum passes 1,048,576, so the old bytes are written and the new ones buffered.
    if (buffer_.size() + size > bufferSize) {
        if (!flushBuffer()) {
            return;
        }
        // A piece as large as the buffer gains nothing from being copied and goes straight to the
        // descriptor.
        if (size >= bufferSize) {
            if (const int error = writeAll(fd_, bytes, size); error != 0) {
                fail(error);
            }
            return;
        }
    }
    buffer_.insert(buffer_.end(), bytes, bytes + size);
}

bool WholeFileWriter::flushBuffer()
{
    if (const int error = writeAll(fd_, buffer_.data(), buffer_.size()); error != 0) {
        fail(error);
        return false;
    }
    buffer_.clear();
    return true;
}

bool WholeFileWriter::commit()
{
    if (fd_ < 0) {
        return false; // never opened: open() has said why
    }
    if (error_.empty()) {
        flushBuffer();
    }
    // The member is reset before closing so that discard() cannot close the same descriptor again.
    const int fd = fd_;
    fd_ = -1;
    // Some write errors are reported only by close, so it must come before the rename.
    if (::close(fd) != 0 && error_.empty()) {
        fail(errno);
    }
    if (error_.empty() && !temporary_.empty() && ::rename(temporary_.c_str(), target_.c_str()) != 0) {
        fail(errno);
    }
    // The temporary name now belongs to the finished file's past; clearing it leaves discard()
    // only the buffer and signal to tidy.
    if (error_.empty()) {
        temporary_.clear();
    }
    discard();
    return error_.empty();
}

void WholeFileWriter::discard()
{
    if (fd_ >= 0) {
        ::close(fd_);
        fd_ = -1;
    }
    if (!temporary_.empty()) {
        ::unlink(temporary_.c_str());
        temporary_.clear();
    }
    buffer_.clear();
    if (signalChanged_) {
        ::sigaction(SIGXFSZ, &previousFileSizeAction_, nullptr);
        signalChanged_ = false;
    }
}

void WholeFileWriter::fail(int error)
{
    // Later errors are often consequences of the first, so they do not replace it. Code 0 becomes
    // EIO.
    if (error_.empty()) {
        error_ = std::strerror(error != 0 ? error : EIO);
    }
}

bool writeFileWhole(const std::string& path, std::string_view content, std::string& error)
{
    WholeFileWriter file(path);
    if (file.open()) {
        file.write(content);
        if (file.commit()) {
            return true;
        }
    }
    error = file.error();
    return false;
}

bool isSameFile(const std::string& input, const std::string& output)
{
    struct stat in {};
    struct stat out {};
    // Comparing device and inode also catches hard links, whose paths differ.
    if (::stat(input.c_str(), &in) == 0 && ::stat(output.c_str(), &out) == 0) {
        return S_ISREG(out.st_mode) && in.st_dev == out.st_dev && in.st_ino == out.st_ino;
    }
    // At least one stat failed here, so only the names can be compared.
    return canonicalName(input) == canonicalName(output);
}

bool refuseOutputOverInput(const char* program, const std::string& input, const std::string& output)
{
    if (!isSameFile(input, output)) {
        return false;
    }
    std::cerr << program << ": output file " << output << " is the input file " << input << ": not overwritten"
              << std::endl;
    return true;
}

std::string nonFileKind(const std::string& path)
{
    struct Kind {
        mode_t type;
        const char* name;
    };
    static const Kind kinds[] = {
        {S_IFDIR, "a directory"},       {S_IFIFO, "a FIFO (named pipe)"}, {S_IFCHR, "a character device"},
        {S_IFBLK, "a block device"},    {S_IFSOCK, "a socket"},
    };
    struct stat info {};
    if (::stat(path.c_str(), &info) != 0) {
        return "";
    }
    for (const Kind& kind : kinds) {
        if ((info.st_mode & S_IFMT) == kind.type) {
            return kind.name;
        }
    }
    return "";
}

std::string pathWithKind(const std::string& path)
{
    const std::string kind = nonFileKind(path);
    return kind.empty() ? path : path + " (" + kind + ", not a file)";
}

} // namespace tavix
