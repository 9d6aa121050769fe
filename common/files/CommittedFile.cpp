#include "common/files/CommittedFile.h"

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <stdio_ext.h>
#include <sys/stat.h>
#include <unistd.h>

#include "common/files/AccessRefusal.h"
#include "common/files/AccountName.h"
#include "common/files/CommFile.h"
#include "common/files/CreationMode.h"
#include "common/files/DataSetMark.h"
#include "common/files/DataSetRootPath.h"
#include "common/files/FileIdentity.h"
#include "common/files/TemporaryFiles.h"
#include "common/files/UpdateJournal.h"

namespace tavix {

namespace {

namespace fs = std::filesystem;

constexpr std::size_t bufferSize = 1 << 20;

// Copies the bytes of the descriptor `from`, from its start up to `size` (-1: its end), to
// the descriptor `to`, at its offset: 0, or the errno of the failure. The kernel copies
// (copy_file_range) where it can.
int copyBytes(int from, off_t size, int to)
{
    off_t at = 0;
    while (size >= 0 && at < size) {
        loff_t source = at;
        const ssize_t copied =
            ::copy_file_range(from, &source, to, nullptr, static_cast<std::size_t>(size - at), 0);
        if (copied < 0 && errno == EINTR) {
            continue;
        }
        if (copied <= 0) {
            break; // the rest by reading and writing: a file cut meanwhile, or no such copy here
        }
        at += copied;
    }
    static thread_local char buffer[1 << 16];
    while (size < 0 || at < size) {
        const std::size_t wanted = size < 0 ? sizeof buffer
                                            : static_cast<std::size_t>(std::min<off_t>(size - at, sizeof buffer));
        const ssize_t got = ::pread(from, buffer, wanted, at);
        if (got < 0 && errno == EINTR) {
            continue;
        }
        if (got < 0) {
            return errno;
        }
        if (got == 0) {
            return 0; // a file cut meanwhile is found changed at commit
        }
        if (const int error = writeAll(to, buffer, static_cast<std::size_t>(got)); error != 0) {
            return error;
        }
        at += got;
    }
    return 0;
}

// Copies the file at `from` (no link followed) to the descriptor `to`: 0, or the errno of the
// failure.
int copyFile(const FolderEntry& from, int to)
{
    const int fd = from.open(O_RDONLY | O_NONBLOCK);
    if (fd < 0) {
        return errno == ENOENT ? 0 : errno;
    }
    const int error = copyBytes(fd, -1, to);
    ::close(fd);
    return error;
}

const char* const kWhyACopy = " (this file system keeps no extended attributes, so an extension is made on a copy)";

} // namespace

bool noRenameWithoutReplace(int error)
{
    return error == EINVAL || error == ENOSYS || error == ENOTSUP;
}

int renameNoReplaceAt(int fromFolder, const char* from, int toFolder, const char* to)
{
    if (::renameat2(fromFolder, from, toFolder, to, RENAME_NOREPLACE) == 0) {
        return 0;
    }
    if (noRenameWithoutReplace(errno)) {
        // A file system without that rename: a link is made only where no name is.
        if (::linkat(fromFolder, from, toFolder, to, 0) == 0) {
            return ::unlinkat(fromFolder, from, 0) == 0 ? 0 : errno;
        }
    }
    return errno;
}

int renameNoReplace(const std::string& from, const std::string& to)
{
    return renameNoReplaceAt(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str());
}

namespace {

// Syncs the folder open on `fd` (closed here): 0 or the errno of a sync that failed.
int syncAndClose(int fd)
{
    if (fd < 0) {
        return 0;
    }
    const int error = ::fsync(fd) == 0 || errno == EINVAL ? 0 : errno;
    ::close(fd);
    return error;
}

} // namespace

int syncFolder(const std::string& folder)
{
    return syncAndClose(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
}

int syncFolderAt(int folder)
{
    return syncAndClose(::openat(folder, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC));
}

int writeAll(int fd, const char* data, std::size_t size)
{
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

void ignoreFileSizeSignal()
{
    struct sigaction ignore {};
    ignore.sa_handler = SIG_IGN;
    sigemptyset(&ignore.sa_mask);
    ::sigaction(SIGXFSZ, &ignore, nullptr);
}

CommittedFile::CommittedFile(std::string path, Writer writer, std::shared_ptr<ExtensionRecordStore> extensionRecords)
    : path_(std::move(path)), writer_(writer), extensionRecords_(std::move(extensionRecords))
{
}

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
    const OutputPlace place = outputPlace(path_);
    target_ = place.path;
    // A data set's file is written only in its folder (openFolder).
    const bool dataSet = writer_ == Writer::DataSetLayer && !dataSetRootName(path_).empty();
    if (place.kind == OutputPlace::Kind::Descriptor && !dataSet) {
        return openDescriptor(place.descriptor);
    }
    if (place.kind == OutputPlace::Kind::InProc && !dataSet) {
        return openInPlace(start);
    }
    // What is checked is where the output goes: the target's folder, opened, and what is
    // at its name in it; held open, the temporary takes the name in that folder.
    if (!openFolder()) {
        return false;
    }
    const FolderEntry& entry = folder_;
    if (requiredFolder_ && entry.opened() && !(entry.folderKey() == *requiredFolder_)) {
        failWith("cannot write " + path_, "its folder " + folderOf(target_) +
                                              " is no longer the data set's folder (it was replaced meanwhile)");
        return false;
    }
    const std::optional<FileIdentity> existing = entry.identity();
    if (!existing && errno != ENOENT) {
        failWith("cannot write " + path_, std::strerror(errno));
        return false;
    }
    const bool inPlace = start == Start::ExtendInPlace || start == Start::UpdateInPlace;
    // An extension in place writes the file itself, whatever other name it has.
    const RootMatch match = inPlace ? RootMatch::ByIdentity : RootMatch::ByName;
    if (refusedUnderRoot(&entry, existing ? &*existing : nullptr, match, target_)) {
        return false;
    }
    if (!existing) {
        return openTemporary(Start::Empty, entry, nullptr);
    }
    if (S_ISLNK(existing->mode)) {
        failWith("cannot write " + path_, std::strerror(ELOOP));
        return false;
    }
    if (dataSet && !existing->isRegular()) {
        // A data set's data are a file: what else is at its name is never opened, for its open
        // could wait for ever (a FIFO).
        failWith("cannot write " + path_, "it is " + kindOfFile(existing->mode) + " of " +
                                              accountName(existing->owner, false) + ", no data set's file: not opened");
        return false;
    }
    if (S_ISFIFO(existing->mode) || S_ISCHR(existing->mode)) {
        return openInPlace(start);
    }
    if (!existing->isRegular()) {
        failWith("cannot write " + path_, "it is " + kindOfFile(existing->mode));
        return false;
    }
    if (::faccessat(entry.folder(), entry.name().c_str(), W_OK, 0) != 0) {
        failWith("cannot write " + path_, accessRefusal(target_, errno));
        return false;
    }
    if (!inPlace && refusedReplacing(entry)) {
        return false;
    }
    return inPlace ? openExtension(entry, *existing, start) : openTemporary(start, entry, &*existing);
}

bool CommittedFile::refusedReplacing(const FolderEntry& entry)
{
    // Its rename would be refused at CLOSE, after every record was written.
    struct stat there {};
    const std::string cause = ::fstatat(entry.folder(), entry.name().c_str(), &there, AT_SYMLINK_NOFOLLOW) == 0
                                  ? stickyFolderRefusal(there, entry.folder(), folderOf(target_), "replace")
                                  : "";
    if (cause.empty()) {
        return false;
    }
    failWith("cannot write " + path_, cause);
    return true;
}

bool CommittedFile::openFolder()
{
    const std::string name = writer_ == Writer::DataSetLayer ? dataSetRootName(path_) : "";
    if (name.empty()) {
        folder_ = FolderEntry(target_);
        return true;
    }
    // A data set's file: in its folder as the root's descriptor proves it, never through a link
    // put on the way since the catalog was read.
    folder_ = provedFolderEntry(path_);
    if (!folder_.opened()) {
        failWith("cannot write " + path_, notProvedCause(folder_.error()));
        return false;
    }
    const std::optional<FileIdentity> there = folder_.identity();
    if (!there || !S_ISLNK(there->mode)) {
        target_ = path_;
        return true;
    }
    // A link of the user's that keeps the data elsewhere: the file it leads to, only while it is
    // the very file the root proves at the name.
    const std::optional<FileKey> data = provedDataSetData(dataSetRootPath() + "/", name);
    const int error = errno;
    folder_ = FolderEntry(target_);
    const std::optional<FileIdentity> found = folder_.identity();
    if (!data || !found || !(found->key == *data)) {
        failWith("cannot write " + path_, data ? "it was replaced while it was opened" : notProvedCause(error));
        return false;
    }
    return true;
}

bool CommittedFile::openExtension(const FolderEntry& entry, const FileIdentity& existing, Start start)
{
    removeLeftoverTemporariesAt(entry.folder(), target_);
    // Read too, so that the bytes of a write under way can be proved to be its own.
    int fd = entry.open(O_RDWR | O_APPEND | O_NONBLOCK);
    if (fd < 0 && errno == EACCES) {
        fd = entry.open(O_WRONLY | O_APPEND | O_NONBLOCK);
    }
    if (fd < 0) {
        failWith("cannot write " + path_, std::strerror(errno));
        return false;
    }
    const std::optional<FileIdentity> opened = entry.identityOf(fd);
    if (!opened || !(opened->key == existing.key)) {
        ::close(fd);
        failWith("cannot write " + path_, "it was replaced while it was opened");
        return false;
    }
    ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    std::string refused;
    const ExtensionStart started = extension_.begin(target_, fd, refused, extensionRecords_.get());
    const bool update = start == Start::UpdateInPlace;
    if (started == ExtensionStart::Unsupported && !update) {
        return openCopyExtension(entry, fd, *opened);
    }
    // An update reads the blocks it rewrites; where the journal's record cannot be kept, or the
    // file not read, it works on a copy renamed into place at commit, as any other output.
    if (update && (started == ExtensionStart::Unsupported ||
                   (started == ExtensionStart::Begun && (::fcntl(fd, F_GETFL) & O_ACCMODE) != O_RDWR))) {
        ::close(fd);
        extension_.rollBack();
        return !refusedReplacing(entry) && openTemporary(Start::CopyOfTarget, entry, &existing);
    }
    updating_ = update && started == ExtensionStart::Begun;
    ::close(fd);
    stream_ = started == ExtensionStart::Begun ? extension_.appendStream() : nullptr;
    if (stream_ == nullptr) {
        failWith("cannot extend " + path_, refused.empty() ? std::strerror(errno) : refused);
        extension_.rollBack();
        return false;
    }
    if (updating_) {
        // A journal's blocks go in large writes, each recorded once.
        journalBuffer_ = std::make_unique_for_overwrite<char[]>(bufferSize);
        std::setvbuf(stream_, journalBuffer_.get(), _IOFBF, bufferSize);
    } else {
        std::setvbuf(stream_, nullptr, _IOFBF, bufferSize);
    }
    writeBack_ = {extension_.descriptor(), writeBackStep};
    return true;
}

// The extension on a copy of the file open on `fd` (kept open until commit), where
// its file system keeps no extended attributes: the copy is made with the file's owner and
// group, or nothing is, before any byte is copied.
bool CommittedFile::openCopyExtension(const FolderEntry& entry, int fd, const FileIdentity& opened)
{
    const auto refuse = [&](const std::string& cause) {
        ::close(fd);
        abandon();
        failWith("cannot extend " + path_, cause);
        return false;
    };
    if ((::fcntl(fd, F_GETFL) & O_ACCMODE) == O_WRONLY) {
        return refuse(std::string(std::strerror(EACCES)) + " to read it" + kWhyACopy);
    }
    if (::fstat(fd, &copiedAs_) != 0) {
        return refuse(std::strerror(errno));
    }
    if (const std::string cause = stickyFolderRefusal(copiedAs_, entry.folder(), folderOf(target_), "replace");
        !cause.empty()) {
        return refuse(cause + kWhyACopy);
    }
    if (!openTemporary(Start::Empty, entry, &opened)) {
        ::close(fd);
        return false;
    }
    const int copy = ::fileno(stream_);
    struct stat made {};
    if (::fstat(copy, &made) == 0 && (made.st_uid != copiedAs_.st_uid || made.st_gid != copiedAs_.st_gid) &&
        ::fchown(copy, copiedAs_.st_uid, copiedAs_.st_gid) != 0) {
        return refuse("it belongs to user " + accountName(copiedAs_.st_uid, false) + " and group " +
                      accountName(copiedAs_.st_gid, true) + ", which a copy made by user " +
                      accountName(::geteuid(), false) + " cannot keep" + kWhyACopy);
    }
    copied_ = fd;
    if (const int error = copyBytes(fd, copiedAs_.st_size, copy); error != 0) {
        failWith("cannot extend " + path_, std::strerror(error));
        abandon();
        return false;
    }
    std::fseek(stream_, 0, SEEK_END);
    return true;
}

// True when the file extended on a copy is still the one copied, as it was, at its name; else
// false with the failure kept: the file is kept whole.
bool CommittedFile::copiedTargetUnchanged()
{
    struct stat now {};
    struct stat named {};
    if (::fstat(copied_, &now) != 0) {
        fail(errno);
        return false;
    }
    const auto same = [](const struct timespec& one, const struct timespec& other) {
        return one.tv_sec == other.tv_sec && one.tv_nsec == other.tv_nsec;
    };
    if (::fstatat(folder_.folder(), folder_.name().c_str(), &named, AT_SYMLINK_NOFOLLOW) != 0 ||
        !(keyOf(named) == keyOf(copiedAs_))) {
        failWith("cannot extend " + path_,
                 path_ + " was replaced by another process while this one extended it: the new file is kept");
        return false;
    }
    if (now.st_size != copiedAs_.st_size || !same(now.st_mtim, copiedAs_.st_mtim) ||
        !same(now.st_ctim, copiedAs_.st_ctim)) {
        failWith("cannot extend " + path_,
                 path_ + " was changed by another process while this one extended it: it is kept whole");
        return false;
    }
    return true;
}

bool CommittedFile::refusedUnderRoot(const FolderEntry* entry, const FileIdentity* file, RootMatch match,
                                     const std::string& shown)
{
    if (writer_ == Writer::DataSetLayer) {
        return false;
    }
    const std::string cause = underDataSetRootCause(whereUnderDataSetRoot(entry, file, match), shown);
    if (cause.empty()) {
        return false;
    }
    failWith("cannot write " + path_, cause);
    return true;
}

bool CommittedFile::refusedAtCommit(const std::string& target)
{
    const FolderEntry entry = inFolder(target) ? folder_.sibling(nameIn(target), target) : FolderEntry(target);
    const std::optional<FileIdentity> there = entry.identity();
    return refusedUnderRoot(&entry, there ? &*there : nullptr, RootMatch::ByName, target);
}

bool CommittedFile::openDescriptor(int descriptor)
{
    const int fd = ::fcntl(descriptor, F_DUPFD_CLOEXEC, 0);
    if (fd < 0 || (::fcntl(fd, F_GETFL) & O_ACCMODE) == O_RDONLY) {
        failWith("cannot write " + path_, std::strerror(EBADF));
        if (fd >= 0) {
            ::close(fd);
        }
        return false;
    }
    return attachInPlace(fd, Start::CopyOfTarget); // as the shell opened it: never emptied
}

bool CommittedFile::openInPlace(Start start)
{
    struct stat info {};
    const bool regular = ::stat(target_.c_str(), &info) == 0 && S_ISREG(info.st_mode);
    if (!regular && (S_ISDIR(info.st_mode) || S_ISBLK(info.st_mode) || S_ISSOCK(info.st_mode))) {
        failWith("cannot write " + path_, "it is " + nonFileKind(target_));
        return false;
    }
    const int fd = ::open(target_.c_str(), (regular ? O_RDWR : O_WRONLY) | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) {
        failWith("cannot write " + path_, std::strerror(errno));
        return false;
    }
    return attachInPlace(fd, start);
}

// A regular file written in place is checked against the data-set root by what it is (the
// path named it through /proc, or it has another name there), and emptied when the output
// starts empty.
bool CommittedFile::attachInPlace(int fd, Start start)
{
    const std::optional<FileIdentity> file = identityOf(fd);
    if (file && file->isRegular()) {
        const FolderEntry entry = entryOfDescriptor(fd);
        const bool refused =
            refusedUnderRoot(&entry, &*file, RootMatch::ByIdentity, entry.opened() ? entry.path() : path_);
        if (!refused && start == Start::Empty && ::ftruncate(fd, 0) != 0) {
            failWith("cannot write " + path_, std::strerror(errno));
        }
    }
    if (!failed()) {
        stream_ = ::fdopen(fd, (::fcntl(fd, F_GETFL) & O_ACCMODE) == O_RDWR ? "r+b" : "wb");
        if (stream_ == nullptr) {
            failWith("cannot write " + path_, std::strerror(errno));
        }
    }
    if (stream_ == nullptr) {
        ::close(fd);
        return false;
    }
    std::setvbuf(stream_, nullptr, _IOFBF, bufferSize);
    return true;
}

bool CommittedFile::openTemporary(Start start, const FolderEntry& entry, const FileIdentity* existing)
{
    removeLeftoverTemporariesAt(entry.folder(), target_);
    // Private from its creation (a data set's readable by its group, as it will be, so that any
    // member proves what a stopped writer left); the target's permissions (or a new file's) at
    // commit.
    const mode_t targetMode = existing != nullptr                 ? existing->mode & 07777
                              : writer_ == Writer::DataSetLayer ? fileModeIn(entry.folder())
                                                                : umaskFileMode();
    errno = entry.error();
    const int fd = !entry.opened() ? -1
                                   : createTemporaryIn(entry.folder(), target_, temporary_,
                                                       targetMode & (writer_ == Writer::DataSetLayer ? 0640 : 0600));
    if (fd < 0) {
        failWith("cannot write " + path_,
                 "cannot create a temporary file in folder " + folderOf(target_) + ": " + std::strerror(errno));
        return false;
    }
    mode_ = targetMode;
    // The temporary lies in the folder that was checked, not in one put at its path since.
    const std::optional<FileIdentity> made = identityOf(fd);
    struct stat there {};
    if (!made || ::fstatat(entry.folder(), temporary_.substr(temporary_.rfind('/') + 1).c_str(), &there,
                           AT_SYMLINK_NOFOLLOW) != 0 || !(keyOf(there) == made->key)) {
        failWith("cannot write " + path_, "its folder " + folderOf(target_) + " was replaced while it was opened");
        ::close(fd);
        abandon();
        return false;
    }
    int error = start == Start::CopyOfTarget ? copyFile(entry, fd) : 0;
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
    errno = 0;
    if (std::fwrite(data, 1, size, stream_) != size) {
        fail(errno);
    }
    wrote(size);
}

void CommittedFile::rewriteInPlace(long long offset, const void* data, std::size_t size)
{
    if (!updating_ || offset < 0 || size > kMaxJournalBlock ||
        offset > extension_.oldLength() - static_cast<long long>(size)) {
        fail(EINVAL);
        return;
    }
    const auto header = journalEntryHeader(offset, data, size);
    write(header.data(), header.size());
    write(data, size);
}

void CommittedFile::fail(int error)
{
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
    const int fd = extension_.active() ? extension_.descriptor() : ::fileno(stream_);
    if (!failed() && (!temporary_.empty() || extension_.active()) && ::fsync(fd) != 0) {
        fail(errno);
    }
    if (std::fclose(stream_) != 0) {
        fail(errno);
    }
    stream_ = nullptr;
    writeBack_ = {};
    // The last look before the copy takes the file's place.
    if (!failed() && copied_ >= 0) {
        copiedTargetUnchanged();
    }
}

bool CommittedFile::inFolder(const std::string& file) const
{
    return folder_.opened() && folderOf(file) == folderOf(target_);
}

std::string CommittedFile::nameIn(const std::string& file)
{
    return file.substr(file.rfind('/') + 1);
}

bool CommittedFile::commit()
{
    return commitAs(target_);
}

bool CommittedFile::commitAs(const std::string& target, Existing existing)
{
    if (stream_ == nullptr) {
        return false; // never opened, or open() has failed
    }
    // The temporary, held open past the rename: its mark goes once it is in place, so that a
    // writer killed between the two leaves either a marked temporary or a committed file
    // whose mark names another name.
    int placed = -1;
    if (writer_ == Writer::DataSetLayer) {
        // The data set's data, wherever it is kept, names its data set.
        markDataSetData(extension_.active() ? extension_.descriptor() : ::fileno(stream_),
                        target == target_ ? path_ : target);
    }
    if (!temporary_.empty()) {
        placed = ::fcntl(::fileno(stream_), F_DUPFD_CLOEXEC, 0);
        // Its owner may still change it (drop its mark) once in place. A file system that
        // keeps no permissions is no failure of the output.
        ::fchmod(::fileno(stream_), mode_ | S_IWUSR);
    }
    close();
    // What is at the target now decides: it may have become a data set's since the open.
    if (!failed() && !temporary_.empty() && !refusedAtCommit(target)) {
        // In the folder that was checked when the target lies there, not one put at its path since.
        const int folder = inFolder(target) ? folder_.folder() : AT_FDCWD;
        const std::string from = folder == AT_FDCWD ? temporary_ : nameIn(temporary_);
        const std::string to = folder == AT_FDCWD ? target : nameIn(target);
        const int renamed = existing == Existing::Keep ? renameNoReplaceAt(folder, from.c_str(), folder, to.c_str())
                            : ::renameat(folder, from.c_str(), folder, to.c_str()) == 0 ? 0 : errno;
        if (renamed == 0) {
            forgetTemporary(temporary_);
            temporary_.clear();
            unmarkTemporary(placed);
            if ((mode_ & S_IWUSR) == 0) {
                ::fchmod(placed, mode_);
            }
            if (const int error = folder == AT_FDCWD ? syncFolder(folderOf(target)) : syncFolderAt(folder);
                error != 0) {
                // In place, but a crash may yet bring back what was there.
                failWith("wrote " + target + ", but cannot sync the folder " + folderOf(target),
                         std::strerror(error));
            }
        } else {
            targetKept_ = renamed == EEXIST && existing == Existing::Keep;
            fail(renamed);
        }
    }
    if (placed >= 0) {
        ::close(placed);
    }
    if (!failed()) {
        if (const int error = updating_ ? extension_.finishUpdate() : extension_.finish(); error != 0) {
            fail(error);
        }
    }
    abandon();
    return !failed();
}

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
        // From the folder it was made in, never through a folder put at its path since.
        if (folder_.opened()) {
            ::unlinkat(folder_.folder(), nameIn(temporary_).c_str(), 0);
            forgetTemporary(temporary_);
        } else {
            removeTemporary(temporary_);
        }
        temporary_.clear();
    }
    if (copied_ >= 0) {
        ::close(copied_);
        copied_ = -1;
    }
    extension_.rollBack(); // an extension not committed
    updating_ = false;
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
