// The catalog as one SQLite table in <root>/catalog.db (WAL), created on first
// use. Every statement binds its values.
#include <sqlite3.h>
#include <sys/stat.h>

#include <cerrno>

#include <stdexcept>

#include "common/files/DataSetRootPath.h"
#include "host/DataSetPattern.h"
#include "host/DataSetRoot.h"
#include "host/store/CatalogStore.h"
#include "host/store/SqliteFile.h"

namespace tavix::host {

namespace {

constexpr const char* kCatalogFile = "catalog.db";

// Passed both to the file's creation and to each later open, so each statement has to accept a
// schema that is there already. The trigger fires in the same statement that deletes an entry, so
// remove needs no second DELETE.
constexpr const char* kCreateTable =
    "CREATE TABLE IF NOT EXISTS datasets ("
    " dsname TEXT PRIMARY KEY, dsorg TEXT NOT NULL, recfm TEXT NOT NULL,"
    " lrecl INTEGER NOT NULL, blksize INTEGER NOT NULL, keylen INTEGER NOT NULL,"
    " keyoff INTEGER NOT NULL, volser TEXT NOT NULL, datapath TEXT NOT NULL);"
    // The record of an unfinished extension of a data set's file, removed with its entry.
    "CREATE TABLE IF NOT EXISTS extensions ("
    " dsname TEXT PRIMARY KEY, inode INTEGER NOT NULL, record TEXT NOT NULL);"
    "CREATE TRIGGER IF NOT EXISTS extension_goes_with_entry AFTER DELETE ON datasets"
    " BEGIN DELETE FROM extensions WHERE dsname = old.dsname; END;";
// The order is a contract: bindEntry counts it from 1, entry() from 0, and add's value list
// follows it. So lrecl is parameter ?4 but result column 3; a column added or moved here has to
// change in those places too.
constexpr const char* kColumns = "dsname, dsorg, recfm, lrecl, blksize, keylen, keyoff, volser, datapath";

// One prepared statement, finalized on scope exit.
class Statement {
public:
    Statement(sqlite3* db, const std::string& sql, const std::string& file) : file_(file) {
        // A failed prepare leaves stmt_ null, and the throw skips the destructor, so there is
        // nothing to finalize.
        if (sqlite3_prepare_v2(db, sql.c_str(), -1, &stmt_, nullptr) != SQLITE_OK) fail(db);
    }
    ~Statement() { sqlite3_finalize(stmt_); }
    Statement(const Statement&) = delete;
    Statement& operator=(const Statement&) = delete;

    void bind(int index, const std::string& text) {
        // SQLITE_TRANSIENT has SQLite copy the text, so the caller's string need not outlive the
        // call.
        sqlite3_bind_text(stmt_, index, text.c_str(), static_cast<int>(text.size()), SQLITE_TRANSIENT);
    }
    void bind(int index, int value) { sqlite3_bind_int(stmt_, index, value); }
    // Takes inode numbers, which SQLite can keep only as signed. One above the signed range is
    // stored negative (18446744073709551615 as -1), and a lookup still matches because it binds
    // through the same cast.
    void bind(int index, unsigned long long value) {
        sqlite3_bind_int64(stmt_, index, static_cast<sqlite3_int64>(value));
    }
    // Binds the entry's columns in kColumns order from index 1.
    void bindEntry(const CatalogEntry& e) {
        bind(1, e.dsname);
        bind(2, e.dsorg);
        bind(3, e.recfm);
        bind(4, e.lrecl);
        bind(5, e.blksize);
        bind(6, e.keyLength);
        bind(7, e.keyOffset);
        bind(8, e.volser);
        bind(9, e.dataPath);
    }
    // True while a row is available.
    bool step() {
        const int rc = sqlite3_step(stmt_);
        if (rc == SQLITE_ROW) return true;
        if (rc != SQLITE_DONE) fail(sqlite3_db_handle(stmt_));
        return false;
    }
    // Runs a statement that changes rows; SQLITE_CONSTRAINT gives false.
    bool change() {
        // The comparison is with the primary result code: were extended codes turned on for the
        // connection, a duplicate key would come back as another value and throw instead of giving
        // false.
        const int rc = sqlite3_step(stmt_);
        if (rc == SQLITE_CONSTRAINT) return false;
        if (rc != SQLITE_DONE) fail(sqlite3_db_handle(stmt_));
        return true;
    }
    // The row as an entry, its numbers (columns 3 to 6) held to their bounds, or left 0 unread.
    CatalogEntry entry(EntryNumbers numbers) const {
        CatalogEntry e;
        e.dsname = text(0);
        e.dsorg = text(1);
        e.recfm = text(2);
        // By now dsname and recfm must be filled in, since boundedNumber takes the least value
        // from recfm and names the entry in its error. kEntryNumbers has to follow the column
        // order: i = 2 reads column 5, keylen.
        if (numbers == EntryNumbers::Bounded)
            for (std::size_t i = 0; i < kEntryNumbers.size(); ++i)
                e.*kEntryNumbers[i].member = boundedNumber(static_cast<int>(3 + i), kEntryNumbers[i], e);
        e.volser = text(7);
        e.dataPath = text(8);
        return e;
    }

    std::string text(int column) const {
        // A NULL column gives a null pointer, returned as an empty string.
        const auto* p = sqlite3_column_text(stmt_, column);
        return p != nullptr ? std::string(reinterpret_cast<const char*>(p)) : std::string();
    }

private:
    // The integer in `column` within the bounds of `number`, before anything is sized by it:
    // another member may have written anything there.
    int boundedNumber(int column, const EntryNumber& number, const CatalogEntry& e) const {
        const std::string& dsname = e.dsname;
        const int least = leastOf(number, e.recfm);
        // The type is read before text() may convert the value, after which SQLite leaves it
        // undefined. An INTEGER column can still hold text or a fraction, so the type has to be
        // asked for.
        const bool integer = sqlite3_column_type(stmt_, column) == SQLITE_INTEGER;
        // Compared in 64 bits before it is narrowed: 4294967376 cast to int first would pass as
        // 80.
        const sqlite3_int64 value = sqlite3_column_int64(stmt_, column);
        if (integer && value >= least && value <= number.most) return static_cast<int>(value);
        throw std::runtime_error("catalog " + file_ + ": entry " + dsname + ": " + number.field + " " +
                                 (integer ? std::to_string(value) : "'" + text(column) + "'") + " is not " +
                                 std::to_string(least) + " to " + std::to_string(number.most) +
                                 " (what define takes): the entry was changed outside tavixds; delete it (tavixds "
                                 "delete " + dsname + ") and define it again");
    }

    [[noreturn]] void fail(sqlite3* db) const {
        throw std::runtime_error("catalog " + file_ + ": " + sqliteFailure(db, file_));
    }

    sqlite3_stmt* stmt_ = nullptr;
    std::string file_;
};

// The catalog file, created whole on first use; one that exists is never
// made anew (an empty one is refused).
// Opened only where the root's descriptor proves it (DataSetRootPath.h).
sqlite3* openCatalog(const std::string& root, const std::string& file) {
    struct stat info {};
    // Only a missing file leads to creation; after any other stat failure the proof below decides.
    // The result of the creation is not looked at, as the file has to pass the same proof and open
    // whoever made it.
    if (::stat(file.c_str(), &info) != 0 && errno == ENOENT) createSqliteFile(file, "catalog", kCreateTable);
    const std::optional<FileKey> proved = provedDataSetData(root, kCatalogFile);
    if (!proved) throw std::runtime_error("catalog " + file + ": " + notProvedCause(errno));
    return openSqliteFile(file, "catalog", kCreateTable, proved);
}

// Keeps one connection for its lifetime. Each method prepares its own Statement and finalizes it
// on return, also when it throws, so none is left at the destructor, where sqlite3_close would
// refuse to close the connection.
class SqliteCatalogStore : public CatalogStore {
public:
    explicit SqliteCatalogStore(const std::string& root)
        : file_(root + "/" + kCatalogFile), db_(openCatalog(root, file_)) {}
    ~SqliteCatalogStore() override { sqlite3_close(db_); }

    std::optional<CatalogEntry> find(const std::string& dsname, EntryNumbers numbers) override {
        Statement s(db_, std::string("SELECT ") + kColumns + " FROM datasets WHERE dsname = ?1", file_);
        s.bind(1, dsname);
        if (!s.step()) return std::nullopt;
        return s.entry(numbers);
    }

    bool add(const CatalogEntry& entry) override {
        Statement s(db_, std::string("INSERT INTO datasets (") + kColumns + ") VALUES (?1,?2,?3,?4,?5,?6,?7,?8,?9)",
                    file_);
        s.bindEntry(entry);
        return s.change();
    }

    bool update(const CatalogEntry& entry) override {
        Statement s(db_,
                    "UPDATE datasets SET dsorg = ?2, recfm = ?3, lrecl = ?4, blksize = ?5, keylen = ?6,"
                    " keyoff = ?7, volser = ?8, datapath = ?9 WHERE dsname = ?1",
                    file_);
        s.bindEntry(entry);
        s.change();
        // Counts the rows matched, not those whose values differ: rewriting an entry with the same
        // values gives true, and false means that no entry has the name.
        return sqlite3_changes(db_) > 0;
    }

    bool remove(const std::string& dsname) override {
        Statement s(db_, "DELETE FROM datasets WHERE dsname = ?1", file_);
        s.bind(1, dsname);
        s.change();
        // Rows the trigger deletes from extensions are not counted, so this is 1 or 0 for the
        // entry alone.
        return sqlite3_changes(db_) > 0;
    }

    std::vector<CatalogEntry> list(const std::string& pattern) override {
        Statement s(db_, std::string("SELECT ") + kColumns + " FROM datasets ORDER BY dsname", file_);
        std::vector<CatalogEntry> entries;
        // The name is matched before the numbers are read, so an entry with a number out of bounds
        // stops only the listings whose pattern takes it in; those throw and return nothing.
        while (s.step())
            if (pattern.empty() || matchesDataSetPattern(pattern, s.text(0)))
                entries.push_back(s.entry(EntryNumbers::Bounded));
        return entries;
    }

    std::optional<std::string> extensionRecord(const std::string& dsname, unsigned long long inode) override {
        // The inode must match as well, so a record kept for an earlier file of the same name is
        // not given for the file that took its place.
        Statement s(db_, "SELECT record FROM extensions WHERE dsname = ?1 AND inode = ?2", file_);
        s.bind(1, dsname);
        s.bind(2, inode);
        if (!s.step()) return std::nullopt;
        return s.text(0);
    }

    bool keepExtensionRecord(const std::string& dsname, unsigned long long inode,
                             const std::string& record) override {
        // The check for the entry and the insert are one statement, so no other connection can
        // delete the entry between them and leave a record without one. With dsname as the key, a
        // record for a new inode replaces the old one; without an entry no row is inserted and the
        // result is false.
        Statement s(db_,
                    "INSERT OR REPLACE INTO extensions (dsname, inode, record) SELECT ?1, ?2, ?3"
                    " WHERE EXISTS (SELECT 1 FROM datasets WHERE dsname = ?1)",
                    file_);
        s.bind(1, dsname);
        s.bind(2, inode);
        s.bind(3, record);
        s.change();
        return sqlite3_changes(db_) > 0;
    }

    void dropExtensionRecord(const std::string& dsname) override {
        // Goes by name alone, whatever the inode; having no record to delete is no error.
        Statement s(db_, "DELETE FROM extensions WHERE dsname = ?1", file_);
        s.bind(1, dsname);
        s.change();
    }

private:
    // Declared before db_ because members are initialized in this order and openCatalog is given
    // file_.
    std::string file_;
    sqlite3* db_ = nullptr;
};

} // namespace

std::unique_ptr<CatalogStore> openSqliteCatalog(const std::string& root) {
    return std::make_unique<SqliteCatalogStore>(root);
}

} // namespace tavix::host
