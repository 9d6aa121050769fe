#pragma once
// Opening and creating the SQLite database files of the stores.
#include <sqlite3.h>

#include <optional>
#include <string>

#include "common/files/FileIdentity.h"

namespace tavix::host {

// Opens the existing database `file` in WAL mode through frameWriteVfs(),
// waiting on other writers, and runs `schema` (statements that create what is
// missing). Never creates the file: a missing or empty file, or one the
// process may not write, is refused; with `proved`, so is any file but that one (the file
// proved under the data-set root, DataSetRootPath.h), whatever its name leads to now. Throws
// std::runtime_error "<what> <file>: <reason>" when it cannot.
sqlite3* openSqliteFile(const std::string& file, const std::string& what, const char* schema,
                        const std::optional<FileKey>& proved = std::nullopt);

// Creates the database `file` with `schema` whole: made beside it and linked
// into place, with the mode of a new data set (the mode made in its folder,
// common/files/CreationMode.h) and the folder's group, and the mark of the data at `markedAs`
// (DataSetMark.h) when given, before it is found at its name; made aside for that data, its log
// and shared-memory file are made at the data's name with its mode once it is found (SQLite
// keeps them there for good, FrameWriteVfs.cpp). False, nothing changed, when a file is at its
// name already; throws std::runtime_error naming the file when it cannot be made, nothing made.
bool createSqliteFile(const std::string& file, const std::string& what, const char* schema,
                      const std::string& markedAs = "");

// SQLite's reason for the last failure on `db`, the database `file`; with
// the system's reason added for a failed read or write or a full disk ("File
// too large"), and for a file the process may not open or write the file and
// why ("<file>-shm: Permission denied (owner alice, group team, mode 0644)").
std::string sqliteFailure(sqlite3* db, const std::string& file);

} // namespace tavix::host
