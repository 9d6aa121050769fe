#include "host/store/SqliteFile.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <stdexcept>
#include <thread>

#include "common/files/CommittedFile.h"
#include "common/files/TemporaryFiles.h"
#include "host/store/FrameWriteVfs.h"

namespace tavix::host {

namespace {
constexpr auto kBusyTimeout = std::chrono::milliseconds(10000);
constexpr auto kRetryPause = std::chrono::milliseconds(2);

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

// Opens `file` read-write, in WAL mode when `wal`, and runs `schema`;
// failures are told with `label` ("<what> <file>").
sqlite3* openWithSchema(const std::string& file, const std::string& label, const char* schema, bool wal) {
    // A store that outgrows the file-size limit fails its write with EFBIG.
    ignoreFileSizeSignal();
    sqlite3* db = nullptr;
    if (sqlite3_open_v2(file.c_str(), &db, SQLITE_OPEN_READWRITE, frameWriteVfs()) == SQLITE_OK) {
        sqlite3_busy_timeout(db, static_cast<int>(kBusyTimeout.count()));
        if ((!wal || executeWhenFree(db, "PRAGMA journal_mode=WAL") == SQLITE_OK) &&
            executeWhenFree(db, schema) == SQLITE_OK)
            return db;
    }
    const std::string message = db != nullptr ? sqliteFailure(db) : "out of memory";
    sqlite3_close(db);
    throw std::runtime_error(label + ": " + message);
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

sqlite3* openSqliteFile(const std::string& file, const std::string& what, const char* schema) {
    return openWithSchema(existingDatabaseFile(file, what), what + " " + file, schema, true);
}

bool createSqliteFile(const std::string& file, const std::string& what, const char* schema) {
    std::string temporary;
    const int fd = createTemporaryBeside(file, temporary);
    if (fd < 0) throw std::runtime_error(what + " " + file + ": cannot be made: " + std::strerror(errno));
    ::close(fd);
    try {
        // Without a log: every page is in the file when the schema's statement returns.
        sqlite3_close(openWithSchema(temporary, what + " " + file, schema, false));
    } catch (...) {
        removeTemporary(temporary);
        throw;
    }
    const bool linked = ::link(temporary.c_str(), file.c_str()) == 0;
    const int error = errno;
    removeTemporary(temporary);
    if (linked) return true;
    if (error == EEXIST) return false;
    throw std::runtime_error(what + " " + file + ": cannot be made: " + std::strerror(error));
}

std::string sqliteFailure(sqlite3* db) {
    std::string reason = sqlite3_errmsg(db);
    const int primary = sqlite3_extended_errcode(db) & 0xFF;
    const int error = sqlite3_system_errno(db) != 0 ? sqlite3_system_errno(db) : lastFileError();
    if ((primary == SQLITE_IOERR || primary == SQLITE_FULL) && error != 0)
        reason += std::string(": ") + std::strerror(error);
    return reason;
}

} // namespace tavix::host
