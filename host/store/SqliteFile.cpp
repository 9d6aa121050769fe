#include "host/store/SqliteFile.h"

#include <chrono>
#include <stdexcept>
#include <thread>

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
} // namespace

sqlite3* openSqliteFile(const std::string& file, const std::string& what, const char* schema) {
    sqlite3* db = nullptr;
    if (sqlite3_open_v2(file.c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, frameWriteVfs()) == SQLITE_OK) {
        sqlite3_busy_timeout(db, static_cast<int>(kBusyTimeout.count()));
        if (executeWhenFree(db, "PRAGMA journal_mode=WAL") == SQLITE_OK && executeWhenFree(db, schema) == SQLITE_OK)
            return db;
    }
    const std::string message = db != nullptr ? sqlite3_errmsg(db) : "out of memory";
    sqlite3_close(db);
    throw std::runtime_error(what + " " + file + ": " + message);
}

} // namespace tavix::host
