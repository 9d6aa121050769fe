#include "host/store/SqliteFile.h"

#include <stdexcept>

namespace tavix::host {

namespace {
constexpr int kBusyTimeoutMs = 10000;
} // namespace

sqlite3* openSqliteFile(const std::string& file, const std::string& what) {
    sqlite3* db = nullptr;
    if (sqlite3_open_v2(file.c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr) == SQLITE_OK) {
        sqlite3_busy_timeout(db, kBusyTimeoutMs);
        if (sqlite3_exec(db, "PRAGMA journal_mode=WAL", nullptr, nullptr, nullptr) == SQLITE_OK) return db;
    }
    const std::string message = db != nullptr ? sqlite3_errmsg(db) : "out of memory";
    sqlite3_close(db);
    throw std::runtime_error(what + " " + file + ": " + message);
}

} // namespace tavix::host
