#pragma once
// Opening the SQLite database files of the stores.
#include <sqlite3.h>

#include <string>

namespace tavix::host {

// Opens `file` (created when missing) in WAL mode through frameWriteVfs(),
// waiting on other writers, and runs `schema` (statements that create what is missing). Throws
// std::runtime_error "<what> <file>: <reason>" when it cannot.
sqlite3* openSqliteFile(const std::string& file, const std::string& what, const char* schema);

} // namespace tavix::host
