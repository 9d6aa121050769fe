#include "common/files/Extension.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <limits>
#include <linux/fs.h>
#include <mutex>
#include <set>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "common/files/ContentHash.h"
#include "common/files/DataSetRootPath.h"
#include "common/files/ExtensionRecordStore.h"
#include "common/files/StopSignals.h"
#include "common/files/TemporaryFiles.h"
#include "common/files/UpdateJournal.h"

namespace tavix {

// What a stop signal's handler knows of an active extension. Its owner publishes each
// state whole into the slot the handler does not read, then switches the handler to it.
struct ActiveExtension {
    pid_t owner;
    int fd;
    std::string file;
    ExtensionRecordStore* records; // where its record is kept
    ExtensionRecord states[2];
    std::atomic<int> current{0};

    const ExtensionRecord& record() const { return states[current.load()]; }
    void publish(const ExtensionRecord& record)
    {
        const int next = 1 - current.load();
        states[next] = record;
        current.store(next);
    }
};

namespace {

// The byte the extender's lock covers, far past any file's data.
constexpr off_t kLivenessByte = std::numeric_limits<off_t>::max() - 1;
// A record that changes while it is looked at is looked at again, this often.
constexpr int kAttempts = 3;
constexpr char kChangedDuring[] = " was changed by another process while this one extended it: it is kept whole\n";

std::atomic<ActiveExtension*> activeExtensions[256];

long long nanoseconds(const struct timespec& time)
{
    return static_cast<long long>(time.tv_sec) * 1000000000LL + time.tv_nsec;
}

struct flock livenessLock(short type)
{
    struct flock lock {};
    lock.l_type = type;
    lock.l_whence = SEEK_SET;
    lock.l_start = kLivenessByte;
    lock.l_len = 1;
    return lock;
}

// Who holds a lock on the liveness byte of the file open on `fd`, but this open file.
enum class Holder { None, Extender, Reader };
Holder holderOf(int fd)
{
    struct flock lock = livenessLock(F_WRLCK);
    if (::fcntl(fd, F_OFD_GETLK, &lock) != 0 || lock.l_type == F_UNLCK) {
        return Holder::None;
    }
    return lock.l_type == F_WRLCK ? Holder::Extender : Holder::Reader;
}

// Whether the file open on `fd` only takes appends (chattr +a): it cannot be cut back.
bool appendOnly(int fd)
{
    int flags = 0;
    return ::ioctl(fd, FS_IOC_GETFLAGS, &flags) == 0 && (flags & FS_APPEND_FL) != 0;
}

// Takes the extender's lock on the file open for writing on `fd`, never waiting: 0, or
// the errno of the failure.
int takeLiveness(int fd)
{
    struct flock lock = livenessLock(F_WRLCK);
    return ::fcntl(fd, F_OFD_SETLK, &lock) == 0 ? 0 : errno;
}

// The record on a file.
struct Found {
    enum class Kind { None, Record, Garbled, Unreadable } kind = Kind::None;
    ExtensionRecord record;
    int error = 0; // Unreadable: why

    bool operator==(const Found&) const = default;
};

Found readRecord(ExtensionRecordStore& records, int fd)
{
    std::string kept;
    const int error = records.read(fd, kept);
    Found found;
    if (error != 0) {
        if (error != ENODATA && error != ENOTSUP) {
            found.kind = error == ERANGE ? Found::Kind::Garbled : Found::Kind::Unreadable;
            found.error = error;
        }
        return found;
    }
    const std::optional<ExtensionRecord> record = parseExtensionRecord(kept);
    found.kind = record ? Found::Kind::Record : Found::Kind::Garbled;
    found.record = record.value_or(ExtensionRecord{});
    return found;
}

// Writes `record` of the file open on `fd`: 0, or the errno of the failure.
int storeRecord(ExtensionRecordStore& records, int fd, const ExtensionRecord& record)
{
    return records.write(fd, extensionRecordText(record));
}

// The hash of the `size` bytes at `offset` of the file open for reading on `fd`; false
// when they cannot be read whole. Async-signal-safe.
bool hashOfBytes(int fd, long long offset, long long size, std::uint64_t& hash) noexcept
{
    ContentHash content;
    char chunk[8192];
    while (size > 0) {
        const std::size_t wanted = size < static_cast<long long>(sizeof chunk) ? static_cast<std::size_t>(size)
                                                                              : sizeof chunk;
        const ssize_t got = ::pread(fd, chunk, wanted, offset);
        if (got < 0 && errno == EINTR) {
            continue;
        }
        if (got <= 0) {
            return false;
        }
        content.add(chunk, static_cast<std::size_t>(got));
        offset += got;
        size -= got;
    }
    hash = content.value();
    return true;
}

// Whether the file open on `fd` is as the extender of `record` left it: as it was before
// the write under way, or grown by a start of the bytes of that write that ends with one
// of their pieces, each piece as recorded (read through `fd`). A file of the size before
// the write but of a later time was written since, by whom is not known. Async-signal-safe.
bool asLeft(int fd, const ExtensionRecord& record) noexcept
{
    struct stat info {};
    if (record.size < 0 || ::fstat(fd, &info) != 0) {
        return false;
    }
    const long long size = info.st_size;
    const long long modified = nanoseconds(info.st_mtim);
    if (size == record.size && modified == record.modified) {
        return true;
    }
    const long long end = record.size + record.pending;
    if (record.pending == 0 || modified < record.modified || size <= record.size || size > end ||
        (size != end && size % kExtensionPieceBytes != 0)) {
        return false;
    }
    std::size_t piece = 0;
    for (long long at = record.size; at < size; ++piece) {
        const long long next = std::min(extensionPieceEnd(at), end);
        std::uint64_t hash = 0;
        if (!hashOfBytes(fd, at, next - at, hash) || hash != record.hashes[piece]) {
            return false;
        }
        at = next;
    }
    return true;
}

// Whether the file open on `fd` is `length` bytes long.
bool isOfLength(int fd, long long length)
{
    struct stat info {};
    return ::fstat(fd, &info) == 0 && info.st_size == length;
}

// Tells `line` on standard error, once in the process.
void tell(const std::string& line)
{
    static std::mutex telling;
    static std::set<std::string> told;
    const std::lock_guard<std::mutex> lock(telling);
    if (!told.insert(line).second) {
        return;
    }
    std::fflush(stdout);
    std::fprintf(stderr, "TAVIX: %s\n", line.c_str());
    std::fflush(stderr);
}

std::string changedAfterItsEnd(const std::string& file, const ExtensionRecord& record)
{
    return file + " was changed after an extension by process " + std::to_string(record.owner) +
           " ended unfinished: it is kept whole";
}

std::string unreadableRecord(const std::string& file)
{
    return "the extension record of " + file + " cannot be read: it is kept whole";
}

// Finishes the committed update of `file` that `record` names: its journal put in place and
// cut off, the file synced. A journal not whole, or a file not of the size recorded, is kept
// whole and named. Empty, or why it cannot be finished now.
std::string redoUpdate(int writable, int readable, const std::string& file, const ExtensionRecord& record)
{
    if (!isOfLength(readable, record.size)) {
        tell(changedAfterItsEnd(file, record));
        return "";
    }
    const int error = applyUpdateJournal(writable, readable, record.length, record.size);
    if (error == EBADMSG) {
        tell("the update journal after the data of " + file + " is not whole: it is kept whole");
        return "";
    }
    if (error != 0 || ::fsync(writable) != 0 || ::ftruncate(writable, static_cast<off_t>(record.length)) != 0 ||
        ::fsync(writable) != 0) {
        return "cannot finish its committed update: " + std::string(std::strerror(error != 0 ? error : errno));
    }
    return "";
}

// Undoes the unfinished extension of `file`, whose extender lock this process holds on
// `writable` (the file open for writing; `readable` for reading), its record kept in
// `records`: cut back when it is as its extender left it, else kept whole and named. Its
// record goes either way, unless the cut fails: that is returned.
UnfinishedExtension undoHeld(ExtensionRecordStore& records, int writable, int readable, const std::string& file)
{
    const Found found = readRecord(records, writable);
    switch (found.kind) {
    case Found::Kind::None:
        return {};
    case Found::Kind::Unreadable:
        return {-1, "cannot read its extension record: " + std::string(std::strerror(found.error))};
    case Found::Kind::Garbled:
        tell(unreadableRecord(file));
        break;
    case Found::Kind::Record: {
        const ExtensionRecord& record = found.record;
        // A file of its old length has nothing to cut, whatever happened to it.
        if (isOfLength(writable, record.length)) {
            break;
        }
        if (record.redo) {
            if (const std::string why = redoUpdate(writable, readable, file, record); !why.empty()) {
                return {static_cast<long>(record.length), why};
            }
            break;
        }
        if (!asLeft(readable, record)) {
            tell(changedAfterItsEnd(file, record));
        } else if (::ftruncate(writable, static_cast<off_t>(record.length)) != 0 || ::fsync(writable) != 0) {
            return {static_cast<long>(record.length),
                    "cannot undo its unfinished extension: " + std::string(std::strerror(errno))};
        }
        break;
    }
    }
    records.remove(writable);
    return {};
}

// The file open on `fd`, opened again for writing (the same file, whatever its names are
// now): its descriptor, or -1 with errno set when this process may not write it.
int reopenForWriting(int fd)
{
    const std::string self = "/proc/self/fd/" + std::to_string(fd);
    return ::open(self.c_str(), O_WRONLY | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
}

// Why an extension of `file`, open on `fd`, cannot take the extender's lock.
std::string lockHolder(ExtensionRecordStore& records, int fd, const std::string& file)
{
    if (holderOf(fd) == Holder::Reader) {
        return "a read lock that another process holds on " + file + " keeps it from being extended";
    }
    const Found found = readRecord(records, fd);
    return "it is being extended by " +
           (found.kind == Found::Kind::Record ? "process " + std::to_string(found.record.owner) : "another process");
}

// Writes the pieces of a line to standard error. Async-signal-safe.
void writeLine(const char* head, const char* file, const char* tail) noexcept
{
    for (const char* piece : {head, file, tail}) {
        (void)!::write(STDERR_FILENO, piece, std::strlen(piece));
    }
}

// Cuts `extension` back when its file is as its owner last left it, else keeps the file
// whole and says so on standard error. Whether the cut back file is known: true, its record
// to be removed; false when the cut failed, the record left for the next user of the file.
// Async-signal-safe.
bool cutBack(const ActiveExtension& extension) noexcept
{
    const ExtensionRecord& record = extension.record();
    // A committed update is finished, by its writer or the next user, never cut back.
    if (record.redo) {
        return false;
    }
    if (!asLeft(extension.fd, record)) {
        writeLine("TAVIX: ", extension.file.c_str(), kChangedDuring);
        return true;
    }
    return ::ftruncate(extension.fd, static_cast<off_t>(record.length)) == 0 && ::fsync(extension.fd) == 0;
}

int seekThrough(void* extension, off64_t* offset, int whence)
{
    const off64_t at = ::lseek64(static_cast<FileExtension*>(extension)->descriptor(), *offset, whence);
    if (at < 0) {
        return -1;
    }
    *offset = at;
    return 0;
}

int closeThrough(void*)
{
    return 0; // the descriptor is the extension's
}

} // namespace

UnfinishedExtension recoverExtension(int fd, const std::string& path, ExtensionRecordStore* elsewhere)
{
    ExtensionRecordStore& records = extensionRecordsOf(fd, elsewhere);
    for (int attempt = 0; attempt < kAttempts; ++attempt) {
        const Found found = readRecord(records, fd);
        if (found.kind == Found::Kind::None) {
            return {};
        }
        if (found.kind == Found::Kind::Unreadable) {
            const std::string cause = std::strerror(found.error);
            tell("cannot read the extension record of " + path + ": " + cause + "; it is read whole");
            return {-1, "cannot read its extension record: " + cause};
        }
        const long length = found.kind == Found::Kind::Record ? static_cast<long>(found.record.length) : -1;
        if (holderOf(fd) == Holder::Extender) {
            return {length, lockHolder(records, fd, path)};
        }
        // Its extender has ended: undone by one who may write the file.
        std::string why;
        const int writable = reopenForWriting(fd);
        if (writable >= 0) {
            const int locked = takeLiveness(writable);
            const UnfinishedExtension left = locked == 0 ? undoHeld(records, writable, fd, path) : UnfinishedExtension{};
            ::close(writable);
            if (locked == 0) {
                return left;
            }
            if (holderOf(fd) == Holder::Extender) {
                continue; // an extension began meanwhile
            }
            why = locked == EAGAIN || locked == EACCES
                      ? "a read lock that another process holds on " + path +
                            " keeps its unfinished extension from being undone"
                      : "cannot undo its unfinished extension: " + std::string(std::strerror(locked));
        } else {
            why = "cannot undo its unfinished extension: " + std::string(std::strerror(errno));
        }
        // Left as it is: read up to its old length when it is as its extender left it.
        if (readRecord(records, fd) != found) {
            continue;
        }
        if (found.kind == Found::Kind::Garbled) {
            tell(unreadableRecord(path));
            return {-1, why};
        }
        if (asLeft(fd, found.record) || isOfLength(fd, found.record.length) ||
            (found.record.redo && isOfLength(fd, found.record.size))) {
            return {length, why};
        }
        tell(changedAfterItsEnd(path, found.record));
        return {-1, why};
    }
    const Found found = readRecord(records, fd);
    return found.kind == Found::Kind::Record ? UnfinishedExtension{static_cast<long>(found.record.length),
                                                                    "its extension record changes while it is read"}
                                             : UnfinishedExtension{};
}

UnfinishedExtension recoverExtension(const std::string& path, ExtensionRecordStore* elsewhere)
{
    const int fd = openProvedFile(path, O_RDONLY | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        return {};
    }
    struct stat info {};
    const UnfinishedExtension left =
        ::fstat(fd, &info) == 0 && S_ISREG(info.st_mode) ? recoverExtension(fd, path, elsewhere) : UnfinishedExtension{};
    ::close(fd);
    return left;
}

void cutBackActiveExtensions() noexcept
{
    const pid_t self = ::getpid();
    for (std::atomic<ActiveExtension*>& slot : activeExtensions) {
        const ActiveExtension* extension = slot.load();
        if (extension != nullptr && extension->owner == self && cutBack(*extension)) {
            extension->records->removeAtStop(extension->fd);
        }
    }
}

FileExtension::~FileExtension()
{
    rollBack();
}

ExtensionStart FileExtension::begin(const std::string& path, int fd, std::string& why,
                                     ExtensionRecordStore* elsewhere)
{
    rollBack();
    why.clear();
    const int file = ::fcntl(fd, F_DUPFD_CLOEXEC, 0);
    if (file < 0) {
        why = std::strerror(errno);
        return ExtensionStart::Refused;
    }
    const auto refuse = [&](ExtensionStart start, const std::string& cause) {
        ::close(file);
        why = cause;
        return start;
    };
    if (appendOnly(file)) {
        return refuse(ExtensionStart::Refused,
                      "it is append-only (chattr +a), so an extension of it could not be undone");
    }
    // Held from here to the end: no other extension begins, none is undone meanwhile.
    const int locked = takeLiveness(file);
    ExtensionRecordStore& records = extensionRecordsOf(file, elsewhere);
    if (locked == EAGAIN || locked == EACCES) {
        return refuse(ExtensionStart::Refused, lockHolder(records, file, path));
    }
    if (locked == ENOLCK || locked == EINVAL || locked == EOPNOTSUPP) {
        return refuse(ExtensionStart::Unsupported, "");
    }
    if (locked != 0) {
        return refuse(ExtensionStart::Refused, std::strerror(locked));
    }
    const UnfinishedExtension left = undoHeld(records, file, file, path);
    if (!left.why.empty()) {
        return refuse(ExtensionStart::Refused, left.why);
    }
    struct stat info {};
    if (::fstat(file, &info) != 0) {
        return refuse(ExtensionStart::Refused, std::strerror(errno));
    }
    const ExtensionRecord record{info.st_size, static_cast<long>(::getpid()), info.st_size,
                                 nanoseconds(info.st_mtim), 0, 0};
    if (!record.inRange()) {
        return refuse(ExtensionStart::Refused, std::strerror(EFBIG)); // too near the largest file offset
    }
    int error = storeRecord(records, file, record);
    if (error == ENOTSUP) {
        return refuse(ExtensionStart::Unsupported, "");
    }
    if (error == 0 && ::fsync(file) != 0) {
        error = errno;
        records.remove(file);
    }
    if (error != 0) {
        return refuse(ExtensionStart::Refused, "cannot record its extension on " + path + ": " + records.failure(error));
    }
    installStopSignalHandlers();
    fd_ = file;
    active_ = new ActiveExtension{::getpid(), file, path, &records, {record, record}};
    // Known to the stop signals' handlers; of more than fit, a stop leaves the rest to the
    // next user of each file.
    for (std::size_t slot = 0; slot < std::size(activeExtensions) && slot_ < 0; ++slot) {
        ActiveExtension* empty = nullptr;
        if (activeExtensions[slot].compare_exchange_strong(empty, active_)) {
            slot_ = static_cast<int>(slot);
        }
    }
    return ExtensionStart::Begun;
}

std::FILE* FileExtension::appendStream()
{
    return ::fopencookie(this, "ab", {nullptr, appendThrough, seekThrough, closeThrough});
}

ssize_t FileExtension::appendThrough(void* extension, const char* data, std::size_t size)
{
    auto& self = *static_cast<FileExtension*>(extension);
    std::size_t written = 0;
    while (written < size) {
        int error = 0;
        written += self.recordedWrite(data + written, size - written, error);
        if (error != 0) {
            errno = error;
            return written == 0 ? -1 : static_cast<ssize_t>(written);
        }
    }
    return static_cast<ssize_t>(written);
}

// Before each write the record holds the state of the file and the bytes to come; after
// it, the file must have grown by exactly the bytes written, else another process changed
// it meanwhile and the record says so. Writes the first bytes of `data`, as many as one
// record holds: how many were written, the errno of a failure in `error`.
std::size_t FileExtension::recordedWrite(const char* data, std::size_t size, int& error)
{
    ActiveExtension& active = *active_;
    ExtensionRecord before = active.record();
    if (before.size >= 0) {
        before.setPending(data, size);
        size = static_cast<std::size_t>(before.pending);
    }
    // Past where a write can be recorded, as the record's reader bounds it.
    if (!before.inRange() || size == 0) {
        error = EFBIG;
        return 0;
    }
    active.publish(before);
    if ((error = storeRecord(*active.records, fd_, before)) != 0) {
        return 0;
    }
    std::size_t written = 0;
    while (written < size) {
        const ssize_t done = ::write(fd_, data + written, size - written);
        if (done < 0 && errno == EINTR) {
            continue;
        }
        if (done <= 0) {
            error = done < 0 ? errno : EIO;
            break;
        }
        written += static_cast<std::size_t>(done);
    }
    ExtensionRecord after = before;
    after.pending = 0;
    after.hashes = {};
    struct stat info {};
    if (before.size >= 0 && ::fstat(fd_, &info) == 0 &&
        info.st_size == before.size + static_cast<long long>(written)) {
        after.size = info.st_size;
        after.modified = nanoseconds(info.st_mtim);
    } else if (before.size >= 0) {
        after.size = -1;
        storeRecord(*active.records, fd_, after);
    }
    active.publish(after);
    return written;
}

int FileExtension::finish()
{
    if (!active()) {
        return 0;
    }
    // A record that could stay would have the extension cut back.
    if (const int error = active_->records->remove(fd_); error != 0) {
        return error;
    }
    if (::fsync(fd_) != 0) {
        return errno;
    }
    unpublish();
    close();
    return 0;
}

long long FileExtension::oldLength() const
{
    return active() ? active_->record().length : -1;
}

int FileExtension::finishUpdate()
{
    if (!active()) {
        return 0;
    }
    const StopSignalsHeld held;
    ExtensionRecord redo = active_->record();
    struct stat info {};
    // Changed by another process meanwhile: rolled back, kept whole if it cannot be.
    if (redo.size < 0 || ::fstat(fd_, &info) != 0 || info.st_size != redo.size) {
        return EBUSY;
    }
    if (redo.size == redo.length) {
        return finish(); // nothing rewritten
    }
    redo.redo = true;
    if (const int error = storeRecord(*active_->records, fd_, redo); error != 0) {
        return error;
    }
    if (::fsync(fd_) != 0) {
        const int error = errno;
        storeRecord(*active_->records, fd_, active_->record());
        return error;
    }
    active_->publish(redo);
    // The journal's bytes are put in place through a descriptor that does not append.
    int error = ::fcntl(fd_, F_SETFL, ::fcntl(fd_, F_GETFL) & ~O_APPEND) == 0 ? 0 : errno;
    if (error == 0) {
        error = applyUpdateJournal(fd_, fd_, redo.length, redo.size, true);
    }
    if (error == 0 && (::fsync(fd_) != 0 || ::ftruncate(fd_, static_cast<off_t>(redo.length)) != 0)) {
        error = errno;
    }
    if (error == 0) {
        error = finish();
    }
    if (error != 0) {
        // Left for the next user of the file, who finishes it.
        unpublish();
        close();
    }
    return error;
}

void FileExtension::rollBack()
{
    if (!active()) {
        return;
    }
    unpublish();
    std::fflush(stdout); // a message follows what the process printed
    if (cutBack(*active_)) {
        active_->records->remove(fd_);
    }
    close();
}

void FileExtension::unpublish()
{
    if (slot_ >= 0) {
        activeExtensions[slot_].store(nullptr);
        slot_ = -1;
    }
}

void FileExtension::close()
{
    ::close(fd_); // the extender's lock goes with it
    fd_ = -1;
    delete active_;
    active_ = nullptr;
}

} // namespace tavix
