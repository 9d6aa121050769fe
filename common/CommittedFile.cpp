/*
 * Writes an output so that a regular file ends up either complete or as it was. open() follows
 * links to the real target and picks a route: a temporary file beside it, an extension in place
 * guarded by the journal, or direct writing for pipes and character devices. write() feeds one
 * buffered stream and keeps the first failure, which turns later writes into no-ops. commit()
 * syncs, then renames the temporary or finishes the journal; anything else ends in abandon(),
 * which removes the temporary or rolls the extension back.
 */
#include "common/CommittedFile.h"

#include <cerrno>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <stdio_ext.h>
#include <sys/stat.h>
#include <unistd.h>

#include "common/CommFile.h"
#include "common/TemporaryFiles.h"

namespace tavix {

namespace {

namespace fs = std::filesystem;

constexpr std::size_t bufferSize = 1 << 20;
constexpr int maxLinks = 40;

// Copies the file `from` to the descriptor `to`: 0, or the errno of the failure.
int copyFile(const std::string& from, int to)
{
    const int fd = ::open(from.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        // A source that does not exist counts as an empty one, so the copy succeeds with no bytes.
        return errno == ENOENT ? 0 : errno;
    }
    static thread_local char buffer[1 << 16];
    int error = 0;
    for (;;) {
        const ssize_t got = ::read(fd, buffer, sizeof buffer);
        if (got < 0 && errno == EINTR) {
            continue;
        }
        if (got <= 0) {
            error = got < 0 ? errno : 0;
            break;
        }
        if ((error = writeAll(to, buffer, static_cast<std::size_t>(got))) != 0) {
            break;
        }
    }
    ::close(fd);
    return error;
}

} // namespace

void syncFolder(const std::string& folder)
{
    const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd >= 0) {
        ::fsync(fd);
        ::close(fd);
    }
}

int writeAll(int fd, const char* data, std::size_t size)
{
    // A write may take fewer bytes than asked: of 10 bytes with 4 taken, the next round sends the
    // remaining 6.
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

// Follows links by hand so that a later rename replaces the file and not the link. A relative link
// is resolved against the folder of the link: /a/b/l pointing to ../c gives /a/b/../c. After
// maxLinks hops the result may still be a link, which open() reports as ELOOP.
std::string outputTarget(const std::string& path)
{
    std::string current = path;
    for (int hop = 0; hop < maxLinks; ++hop) {
        struct stat info {};
        if (::lstat(current.c_str(), &info) != 0 || !S_ISLNK(info.st_mode)) {
            return current;
        }
        std::error_code error;
        const fs::path next = fs::read_symlink(current, error);
        if (error) {
            return current;
        }
        current = next.is_absolute() ? next.string() : (fs::path(folderOf(current)) / next).string();
    }
    return current;
}

// By default SIGXFSZ ends the process when a file passes its size limit. Ignored, the write fails
// with an errno instead and takes the normal error path. The setting holds for the whole process.
void ignoreFileSizeSignal()
{
    struct sigaction ignore {};
    ignore.sa_handler = SIG_IGN;
    sigemptyset(&ignore.sa_mask);
    ::sigaction(SIGXFSZ, &ignore, nullptr);
}

CommittedFile::CommittedFile(std::string path) : path_(std::move(path)) {}

CommittedFile::~CommittedFile()
{
    abandon();
}

bool CommittedFile::open(Start start)
{
    abandon();
    error_.clear();
    failure_.clear();
    ignoreFileSizeSignal();
    target_ = outputTarget(path_);
    struct stat info {};
    if (::lstat(target_.c_str(), &info) != 0) {
        // With no target there is nothing to copy or extend, so any requested start becomes an
        // empty one.
        return openTemporary(Start::Empty);
    }
    if (S_ISLNK(info.st_mode)) {
        failWith("cannot write " + path_, std::strerror(ELOOP));
        return false;
    }
    if (S_ISFIFO(info.st_mode) || S_ISCHR(info.st_mode)) {
        return openInPlace();
    }
    if (!S_ISREG(info.st_mode)) {
        failWith("cannot write " + path_, "it is " + nonFileKind(target_));
        return false;
    }
    // A rename needs rights on the folder only, so without this check a write-protected target
    // would be replaced.
    if (::access(target_.c_str(), W_OK) != 0) {
        failWith("cannot write " + path_, std::strerror(errno));
        return false;
    }
    return start == Start::ExtendInPlace ? openExtension() : openTemporary(start);
}

bool CommittedFile::openExtension()
{
    const int fd = ::open(target_.c_str(), O_WRONLY | O_APPEND | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) {
        failWith("cannot write " + path_, std::strerror(errno));
        return false;
    }
    const std::string refused = extension_.begin(target_, fd);
    stream_ = refused.empty() ? ::fdopen(fd, "ab") : nullptr;
    if (stream_ == nullptr) {
        failWith("cannot extend " + path_, refused.empty() ? std::strerror(errno) : refused);
        ::close(fd);
        // Matters when begin() succeeded but fdopen failed: the journal is then already in place
        // and must go.
        extension_.rollBack();
        return false;
    }
    std::setvbuf(stream_, nullptr, _IOFBF, bufferSize);
    writeBack_ = {fd, writeBackStep};
    return true;
}

bool CommittedFile::openInPlace()
{
    const int fd = ::open(target_.c_str(), O_WRONLY | O_NOCTTY | O_CLOEXEC);
    stream_ = fd >= 0 ? ::fdopen(fd, "wb") : nullptr;
    if (stream_ == nullptr) {
        failWith("cannot write " + path_, std::strerror(errno));
        if (fd >= 0) {
            ::close(fd);
        }
        return false;
    }
    std::setvbuf(stream_, nullptr, _IOFBF, bufferSize);
    return true;
}

bool CommittedFile::openTemporary(Start start)
{
    const int fd = createTemporaryBeside(target_, temporary_);
    if (fd < 0) {
        failWith("cannot make a temporary file in " + folderOf(target_), std::strerror(errno));
        return false;
    }
    struct stat info {};
    if (::stat(target_.c_str(), &info) == 0) {
        ::fchmod(fd, info.st_mode & 07777); // the output keeps the target's permissions
    }
    int error = start == Start::CopyOfTarget ? copyFile(target_, fd) : 0;
    // Copying leaves the offset at the end. Rewound, the stream starts at byte 0 with the copied
    // bytes still there, since fdopen with "w+b" does not truncate.
    if (error == 0 && ::lseek(fd, 0, SEEK_SET) < 0) {
        error = errno;
    }
    stream_ = error == 0 ? ::fdopen(fd, "w+b") : nullptr;
    if (stream_ == nullptr) {
        failWith("cannot write " + path_, std::strerror(error != 0 ? error : errno));
        ::close(fd);
        abandon();
        return false;
    }
    std::setvbuf(stream_, nullptr, _IOFBF, bufferSize);
    writeBack_ = {fd, writeBackStep};
    return true;
}

void CommittedFile::write(const void* data, std::size_t size)
{
    if (stream_ == nullptr || failed() || size == 0) {
        return;
    }
    // Cleared so that a failure that sets no errno is reported as EIO by fail(), not as some older
    // error.
    errno = 0;
    if (std::fwrite(data, 1, size, stream_) != size) {
        fail(errno);
    }
    wrote(size);
}

void CommittedFile::fail(int error)
{
    // The first failure is kept, as later ones are often only its consequences.
    if (!failed()) {
        failWith("cannot write " + path_, std::strerror(error != 0 ? error : EIO));
    }
}

void CommittedFile::failWith(const std::string& what, const std::string& cause)
{
    error_ = cause;
    failure_ = what + ": " + cause;
}

void CommittedFile::truncate(long size)
{
    if (stream_ == nullptr || temporary_.empty() || failed()) {
        return;
    }
    // Buffered bytes go out first; flushed after the cut, they could lengthen the file again.
    if (std::fflush(stream_) != 0 || ::ftruncate(::fileno(stream_), size) != 0) {
        fail(errno);
    }
}

void CommittedFile::close()
{
    if (stream_ == nullptr) {
        return;
    }
    errno = 0;
    if (!failed() && (std::fflush(stream_) != 0 || std::ferror(stream_) != 0)) {
        fail(errno);
    }
    // Synced before commitAs() renames or finish() drops the journal, so that a crash cannot leave
    // the new state with missing data. Pipes and devices are left out.
    if (!failed() && (!temporary_.empty() || extension_.active()) && ::fsync(::fileno(stream_)) != 0) {
        fail(errno);
    }
    if (std::fclose(stream_) != 0) {
        fail(errno);
    }
    stream_ = nullptr;
    writeBack_ = {};
}

bool CommittedFile::commit()
{
    return commitAs(target_);
}

bool CommittedFile::commitAs(const std::string& target)
{
    if (stream_ == nullptr) {
        return false; // never opened, or open() has failed
    }
    close();
    // The temporary's name is cleared after the rename, so that the abandon() below does not try
    // to remove it. The folder is synced to make the new name itself durable.
    if (!failed() && !temporary_.empty()) {
        if (::rename(temporary_.c_str(), target.c_str()) == 0) {
            forgetTemporary(temporary_);
            temporary_.clear();
            syncFolder(folderOf(target));
        } else {
            fail(errno);
        }
    }
    if (!failed()) {
        extension_.finish();
    }
    // After success nothing is left to undo here; after a failure this removes the temporary or
    // cuts the extension back.
    abandon();
    return !failed();
}

// The stream is closed before the rollback, since a later flush would append behind the cut. The
// journal works on its own duplicate of the descriptor, so it can still truncate then. Calling
// this again is harmless.
void CommittedFile::abandon()
{
    if (stream_ != nullptr) {
        if (extension_.active()) {
            __fpurge(stream_); // bytes not yet written are dropped, not appended
        }
        std::fclose(stream_);
        stream_ = nullptr;
    }
    if (!temporary_.empty()) {
        removeTemporary(temporary_);
        temporary_.clear();
    }
    extension_.rollBack(); // an extension not committed
}

bool writeFileWhole(const std::string& path, std::string_view content, std::string& error)
{
    CommittedFile file(path);
    if (file.open()) {
        file.write(content);
        if (file.commit()) {
            return true;
        }
    }
    error = file.error();
    return false;
}

} // namespace tavix
