#pragma once
// Opening and creating the SQLite database files of the stores.
#include <sqlite3.h>

#include <string>

namespace tavix::host {

// Opens the existing database `file` in WAL mode through frameWriteVfs(),
// waiting on other writers, and runs `schema` (statements that create what is
// missing). Never creates the file: a missing or empty file is refused. Throws
// std::runtime_error "<what> <file>: <reason>" when it cannot.
sqlite3* openSqliteFile(const std::string& file, const std::string& what, const char* schema);

// Creates the database `file` with `schema` whole: made beside it and linked
// into place. False, nothing changed, when a file is at its name already;
// throws std::runtime_error naming the file when it cannot be made.
bool createSqliteFile(const std::string& file, const std::string& what, const char* schema);

// SQLite's reason for the last failure on `db`; for a failed read or write
// or a full disk with the system's reason added ("File too large").
std::string sqliteFailure(sqlite3* db);

} // namespace tavix::host
