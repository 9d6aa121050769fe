#include "host/store/SqliteFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <iterator>
#include <stdexcept>
#include <thread>

#include "common/files/AccessRefusal.h"
#include "common/files/CommittedFile.h"
#include "common/files/CreationMode.h"
#include "common/files/DataSetMark.h"
#include "common/files/DataSetRootPath.h"
#include "common/files/TemporaryFiles.h"
#include "host/store/FrameWriteVfs.h"

namespace tavix::host {

namespace {
constexpr auto kBusyTimeout = std::chrono::milliseconds(10000);
constexpr auto kRetryPause = std::chrono::milliseconds(2);
constexpr const char* kNotWritable = "cannot be opened for writing: ";
// Where a database's header holds its file format's write and read versions.
constexpr off_t kVersionsOffset = 18;
// The log is kept beside its database for good (FrameWriteVfs.cpp); a size limit has SQLite cut
// it to nothing when the last connection closes, and back to what a commit needs once a
// checkpoint lets the next writer begin it again, so that it never stays as long as it once grew.
constexpr const char* kWalMode = "PRAGMA journal_mode=WAL; PRAGMA journal_size_limit=0";

// Processes opening a new file at the same moment can be told "locked" at
// once (switching to WAL, creating the tables) instead of being made to wait;
// such statements are tried again until the busy timeout.
int executeWhenFree(sqlite3* db, const char* sql) {
    const auto deadline = std::chrono::steady_clock::now() + kBusyTimeout;
    for (;;) {
        const int rc = sqlite3_exec(db, sql, nullptr, nullptr, nullptr);
        const int primary = rc & 0xFF;
        if ((primary != SQLITE_BUSY && primary != SQLITE_LOCKED) || std::chrono::steady_clock::now() >= deadline)
            return rc;
        std::this_thread::sleep_for(kRetryPause);
    }
}

// Why the process may not use `path` as `access` asks (R_OK, W_OK, X_OK):
// "Permission denied (owner alice, group team, mode 0640)"; empty when it may
// or nothing is there.
std::string refusal(const std::string& path, int access) {
    if (::faccessat(AT_FDCWD, path.c_str(), access, AT_EACCESS) == 0 || errno == ENOENT) return "";
    return accessRefusal(path, errno);
}

// What another user put at the name of the log or shared-memory file of `file` that SQLite
// never makes there (a link, a FIFO, a folder), named with who may remove it; empty for none.
std::string blockedCompanion(const std::string& file) {
    for (const std::string& beside : {file + "-wal", file + "-shm"}) {
        struct stat there {};
        if (::lstat(beside.c_str(), &there) == 0 && !S_ISREG(there.st_mode)) return notUsedAt(beside, there);
    }
    return "";
}

// The first of the database `file`, its log and its shared-memory file that
// the process may not read and write, or its folder when the other two must
// be made there: why, the file named unless it is `file` itself; empty when
// none refuses.
std::string accessCause(const std::string& file) {
    if (std::string cause = refusal(file, R_OK | W_OK); !cause.empty()) return cause;
    bool missing = false;
    for (const std::string& beside : {file + "-wal", file + "-shm"}) {
        if (std::string cause = refusal(beside, R_OK | W_OK); !cause.empty()) {
            const std::string blocked = blockedCompanion(file);
            return blocked.empty() ? beside + ": " + cause : blocked;
        }
        missing = missing || ::faccessat(AT_FDCWD, beside.c_str(), F_OK, AT_EACCESS) != 0;
    }
    const std::string folder = folderOf(file);
    if (std::string cause = missing ? refusal(folder, W_OK | X_OK) : ""; !cause.empty())
        return "folder " + folder + ": " + cause;
    return "";
}

// Opens `file` read-write, in WAL mode when `wal` (else without a journal: a
// file being made, discarded whole when it fails), and runs `schema`;
// failures are told with `label` ("<what> <file>"). Every user opens it for
// writing: one who may only read it (or its log or shared-memory file) is
// refused before anything is made beside it, since the log and
// shared-memory file a reader made would shut the file's writers out.
// With `proved`, the file opened must be that file (ExpectedMainFile), in the folder the root
// proves, or in `held` (the file's name in its folder held open) when given.
sqlite3* openWithSchema(const std::string& file, const std::string& label, const char* schema, bool wal,
                        const std::optional<FileKey>& proved = std::nullopt, const FolderEntry* held = nullptr) {
    if (const std::string cause = accessCause(file); !cause.empty())
        throw std::runtime_error(label + ": " + kNotWritable + cause);
    // A store that outgrows the file-size limit fails its write with EFBIG.
    ignoreFileSizeSignal();
    sqlite3* db = nullptr;
    std::string message;
    const char* vfs = frameWriteVfs();
    // The folder the root proves, where the file and those SQLite keeps beside it are opened.
    const FolderEntry folder = held != nullptr ? held->sibling(held->name(), file)
                               : proved        ? provedFolderEntry(file)
                                               : FolderEntry();
    if (proved && !folder.opened()) throw std::runtime_error(label + ": " + notProvedCause(folder.error()));
    std::optional<ExpectedMainFile> expected;
    if (proved) expected.emplace(*proved, folder);
    if (sqlite3_open_v2(file.c_str(), &db, SQLITE_OPEN_READWRITE, vfs) == SQLITE_OK) {
        sqlite3_busy_timeout(db, static_cast<int>(kBusyTimeout.count()));
        // SQLite opens a file it may not write for reading instead.
        if (sqlite3_db_readonly(db, "main") == 1) {
            message = std::string(kNotWritable) + "opened for reading only";
        } else if (executeWhenFree(db, wal ? kWalMode : "PRAGMA journal_mode=OFF") == SQLITE_OK &&
                   executeWhenFree(db, schema) == SQLITE_OK) {
            return db;
        }
    }
    if (expected && expected->replaced())
        message = "not opened: what its name led to was no longer the file found under the data-set root "
                  "(a folder or the file was replaced meanwhile)";
    if (message.empty()) message = db != nullptr ? sqliteFailure(db, file) : "out of memory";
    sqlite3_close(db);
    throw std::runtime_error(label + ": " + message);
}

// Makes the log and shared-memory files of the database to be found at `database`, a name in
// the folder `folder` holds, empty, with `mode`, private until they have it, never over what is
// there: both, or neither and the errno of the failure.
int makeCompanionsOf(const FolderEntry& folder, const std::string& database, mode_t mode) {
    const std::string name = database.substr(database.rfind('/') + 1);
    constexpr const char* kSuffixes[] = {"-wal", "-shm"};
    for (std::size_t made = 0; made < std::size(kSuffixes); ++made) {
        const std::string companion = name + kSuffixes[made];
        if (const int error = makeFileWithMode(folder.sibling(companion, database + kSuffixes[made]), mode); error != 0) {
            if (made > 0) ::unlinkat(folder.folder(), (name + kSuffixes[0]).c_str(), 0);
            return error;
        }
    }
    return 0;
}

// `file` itself when it is there and not empty; else throws "<what> <file>: <reason>".
const std::string& existingDatabaseFile(const std::string& file, const std::string& what) {
    struct stat info {};
    if (::stat(file.c_str(), &info) != 0)
        throw std::runtime_error(what + " " + file + ": " + std::strerror(errno));
    // SQLite would take an empty file for a new database and fill it.
    if (S_ISREG(info.st_mode) && info.st_size == 0)
        throw std::runtime_error(what + " " + file + ": the file is empty (0 bytes), not a " + what);
    return file;
}
} // namespace

sqlite3* openSqliteFile(const std::string& file, const std::string& what, const char* schema,
                        const std::optional<FileKey>& proved) {
    return openWithSchema(existingDatabaseFile(file, what), what + " " + file, schema, true, proved);
}

bool createSqliteFile(const std::string& file, const std::string& what, const char* schema,
                      const std::string& markedAs) {
    // Made and linked in the folder the root proves (a file elsewhere: its folder as it is), never
    // through a link put on the way.
    const FolderEntry entry = provedFolderEntry(file);
    if (!entry.opened())
        throw std::runtime_error(what + " " + file + ": cannot be made: " + notProvedCause(entry.error()));
    std::string temporary;
    // Readable as the file will be, so that any member proves a temporary a killed maker left.
    const int fd = createTemporaryIn(entry.folder(), file, temporary, fileModeIn(entry.folder()) & 0644);
    if (fd < 0) {
        const int error = errno;
        const std::string folder = refusal(folderOf(file), W_OK | X_OK);
        throw std::runtime_error(what + " " + file + ": cannot be made: " +
                                 (folder.empty() ? std::strerror(error) : "folder " + folderOf(file) + ": " + folder));
    }
    const std::string made = temporary.substr(temporary.rfind('/') + 1);
    const auto remove = [&] {
        ::unlinkat(entry.folder(), made.c_str(), 0);
        forgetTemporary(temporary);
    };
    try {
        // Without a log: every page is in the file when the schema's statement returns.
        struct stat info {};
        if (::fstat(fd, &info) != 0) throw std::runtime_error(what + " " + file + ": " + std::strerror(errno));
        const FolderEntry held = entry.sibling(made, temporary);
        sqlite3_close(openWithSchema(temporary, what + " " + file, schema, false, keyOf(info), &held));
        // Made in WAL mode already (its header's write and read versions 2), as its first open would
        // switch it in a transaction of a rollback journal: no user then needs a journal's name.
        static constexpr unsigned char kWalVersions[] = {2, 2};
        if (::pwrite(fd, kWalVersions, sizeof kWalVersions, kVersionsOffset) != static_cast<ssize_t>(sizeof kWalVersions))
            throw std::runtime_error(what + " " + file + ": cannot be made: " + std::strerror(errno));
    } catch (...) {
        ::close(fd);
        remove();
        throw;
    }
    // Made as a data set is (with the mode made in its folder and the folder's
    // group), so that a group sharing the root shares it, its -wal and -shm
    // files too (made with the database's mode, FrameWriteVfs.cpp); a file
    // system that keeps no permissions is no failure.
    const mode_t mode = fileModeIn(entry.folder());
    ::fchmod(fd, mode);
    if (!markedAs.empty()) markDataSetData(fd, markedAs);
    ::close(fd);
    const bool linked = ::linkat(entry.folder(), made.c_str(), entry.folder(), entry.name().c_str(), 0) == 0;
    const int error = errno;
    remove();
    if (!linked && error == EEXIST) return false;
    if (!linked) throw std::runtime_error(what + " " + file + ": cannot be made: " + std::strerror(error));
    // A data set's store made aside: its log and shared-memory file are made by its maker at the
    // name it is put at, once it is found aside (what a stopped define left is settled with it).
    if (!markedAs.empty() && markedAs != file) {
        if (const int failed = makeCompanionsOf(entry, markedAs, mode); failed != 0) {
            ::unlinkat(entry.folder(), entry.name().c_str(), 0);
            throw std::runtime_error(what + " " + file + ": cannot be made: " + markedAs + "-wal and -shm: " +
                                     std::strerror(failed));
        }
    }
    return true;
}

std::string sqliteFailure(sqlite3* db, const std::string& file) {
    std::string reason = sqlite3_errmsg(db);
    const int primary = sqlite3_extended_errcode(db) & 0xFF;
    if (primary == SQLITE_CANTOPEN || primary == SQLITE_READONLY || primary == SQLITE_IOERR ||
        primary == SQLITE_PERM) {
        if (const std::string blocked = blockedCompanion(file); !blocked.empty()) return blocked;
        if (const std::string cause = accessCause(file); !cause.empty()) return reason + ": " + cause;
    }
    const int error = sqlite3_system_errno(db) != 0 ? sqlite3_system_errno(db) : lastFileError();
    if (sqlite3_extended_errcode(db) == SQLITE_IOERR_DIR_FSYNC) reason += ": cannot sync the folder " + folderOf(file);
    if ((primary == SQLITE_IOERR || primary == SQLITE_FULL) && error != 0)
        reason += std::string(": ") + std::strerror(error);
    return reason;
}

} // namespace tavix::host
