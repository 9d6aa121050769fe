// Keyed records as one SQLite table (key BLOB PRIMARY KEY, data BLOB) in a
// database file of their own, WAL, every change its own transaction. The
// statements are prepared once per open store; values are always bound.
// Reads share one read transaction (a snapshot) until a store of the process
// changes records or kSnapshotLife has passed, so that other processes'
// changes show within that time. Every change takes the database's locks and
// lets go of them when it returns (normal locking), so that readers in other
// processes never wait for a writer between its requests.
#include <sqlite3.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <filesystem>
#include <iterator>
#include <stdexcept>

#include "host/store/RecordStore.h"
#include "host/store/SqliteFile.h"

namespace tavix::host {

namespace {

constexpr auto kSnapshotLife = std::chrono::milliseconds(10);

unsigned long changesInProcess = 0;
unsigned long snapshotsBegun = 0;

struct ScanQuery {
    const char* sql;
    bool keyed;  // binds the key as ?1
};

// By Seek; ?2 is the limit.
constexpr ScanQuery kScans[] = {
    {"SELECT key, data FROM records ORDER BY key LIMIT ?2", false},
    {"SELECT key, data FROM records ORDER BY key DESC LIMIT ?2", false},
    {"SELECT key, data FROM records WHERE key >= ?1 ORDER BY key LIMIT ?2", true},
    {"SELECT key, data FROM records WHERE key > ?1 ORDER BY key LIMIT ?2", true},
    {"SELECT key, data FROM records WHERE key <= ?1 ORDER BY key DESC LIMIT ?2", true},
    {"SELECT key, data FROM records WHERE key < ?1 ORDER BY key DESC LIMIT ?2", true},
};
static_assert(std::size(kScans) == static_cast<std::size_t>(Seek::Before) + 1);

constexpr const char* kCreateTable =
    "CREATE TABLE IF NOT EXISTS records (key BLOB PRIMARY KEY, data BLOB NOT NULL) WITHOUT ROWID";

class SqliteRecordStore : public RecordStore {
public:
    SqliteRecordStore(const std::string& path, const std::optional<FileKey>& proved)
        : file_(path), db_(openSqliteFile(file_, "record store", kCreateTable, proved)) {
        try {
            // NORMAL keeps every commit across a process end; only a power
            // loss may take the last ones.
            execute("PRAGMA synchronous=NORMAL");
            // Each checkpoint waits for two syncs; a longer log between
            // them (16 MB of 4 KB pages) keeps a writer from waiting on
            // the disk every thousand requests.
            execute("PRAGMA wal_autocheckpoint=4000");
            insert_ = prepare("INSERT INTO records (key, data) VALUES (?1, ?2)");
            update_ = prepare("UPDATE records SET data = ?2 WHERE key = ?1");
            select_ = prepare("SELECT key, data FROM records WHERE key = ?1");
            for (const ScanQuery& query : kScans) scans_.push_back(prepare(query.sql));
            delete_ = prepare("DELETE FROM records WHERE key = ?1");
            deleteAll_ = prepare("DELETE FROM records");
            count_ = prepare("SELECT count(*) FROM records");
            begin_ = prepare("BEGIN");
            commit_ = prepare("COMMIT");
        } catch (...) {
            close();
            throw;
        }
    }
    ~SqliteRecordStore() override {
        // A child process leaves its parent's connection alone.
        if (getpid() == owner_) close();
    }

    bool add(std::string_view key, std::string_view data) override {
        bind(insert_, 1, key);
        bind(insert_, 2, data);
        return change(insert_, true);
    }

    bool replace(std::string_view key, std::string_view data) override {
        bind(update_, 1, key);
        bind(update_, 2, data);
        change(update_, false);
        return sqlite3_changes(db_) > 0;
    }

    std::optional<StoredRecord> find(std::string_view key) override {
        reading();
        bind(select_, 1, key);
        const int rc = sqlite3_step(select_);
        std::optional<StoredRecord> record;
        if (rc == SQLITE_ROW) record = StoredRecord{column(select_, 0), column(select_, 1)};
        finish(select_, rc);
        return record;
    }

    int scan(Seek seek, std::string_view key, int limit, std::vector<StoredRecord>& out) override {
        const auto index = static_cast<std::size_t>(seek);
        sqlite3_stmt* stmt = scans_[index];
        reading();
        if (kScans[index].keyed) bind(stmt, 1, key);
        sqlite3_bind_int(stmt, 2, limit);
        int rc = SQLITE_DONE;
        std::size_t count = 0;
        while ((rc = sqlite3_step(stmt)) == SQLITE_ROW) {
            if (count == out.size()) out.emplace_back();
            assignColumn(stmt, 0, out[count].key);
            assignColumn(stmt, 1, out[count].data);
            ++count;
        }
        finish(stmt, rc);
        return static_cast<int>(count);
    }

    bool erase(std::string_view key) override {
        bind(delete_, 1, key);
        change(delete_, false);
        return sqlite3_changes(db_) > 0;
    }

    void replaceAll(const std::vector<StoredRecord>& records) override {
        endRead();
        execute("BEGIN IMMEDIATE");
        try {
            change(deleteAll_, false);
            for (const StoredRecord& record : records) {
                bind(insert_, 1, record.key);
                bind(insert_, 2, record.data);
                if (!change(insert_, true)) throw std::runtime_error("record store " + file_ + ": duplicate key");
            }
            execute("COMMIT");
        } catch (...) {
            sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr);
            throw;
        }
    }

    unsigned long snapshot() override {
        expire();
        return inRead_ ? snapshot_ : 0;
    }

    void freshReads() override { endRead(); }

    long count() override {
        reading();
        const int rc = sqlite3_step(count_);
        const long n = rc == SQLITE_ROW ? static_cast<long>(sqlite3_column_int64(count_, 0)) : 0;
        sqlite3_reset(count_);
        if (rc != SQLITE_ROW) fail();
        return n;
    }

private:
    [[noreturn]] void fail() const { throw std::runtime_error("record store " + file_ + ": " + sqliteFailure(db_, file_)); }

    void execute(const char* sql) {
        if (sqlite3_exec(db_, sql, nullptr, nullptr, nullptr) != SQLITE_OK) fail();
    }

    sqlite3_stmt* prepare(const char* sql) {
        sqlite3_stmt* stmt = nullptr;
        if (sqlite3_prepare_v3(db_, sql, -1, SQLITE_PREPARE_PERSISTENT, &stmt, nullptr) != SQLITE_OK) fail();
        statements_.push_back(stmt);
        return stmt;
    }

    static void bind(sqlite3_stmt* stmt, int index, std::string_view bytes) {
        static const char empty = 0;  // a zero-length blob, never NULL
        sqlite3_bind_blob64(stmt, index, bytes.empty() ? &empty : bytes.data(), bytes.size(), SQLITE_STATIC);
    }

    // Runs a statement that changes rows; a key constraint gives false when
    // `refusable`, any other failure throws.
    bool change(sqlite3_stmt* stmt, bool refusable) {
        endRead();
        ++changesInProcess;
        const int rc = sqlite3_step(stmt);
        sqlite3_reset(stmt);
        sqlite3_clear_bindings(stmt);
        if (rc == SQLITE_DONE) return true;
        if (refusable && rc == SQLITE_CONSTRAINT) return false;
        fail();
    }

    // Begins the read snapshot, or a new one when the last is out of date.
    void reading() {
        expire();
        if (inRead_) return;
        step(begin_);
        inRead_ = true;
        snapshot_ = ++snapshotsBegun;
        readSince_ = std::chrono::steady_clock::now();
        readChanges_ = changesInProcess;
    }

    void expire() {
        if (inRead_ && (readChanges_ != changesInProcess ||
                        std::chrono::steady_clock::now() - readSince_ > kSnapshotLife))
            endRead();
    }

    void endRead() {
        if (!inRead_) return;
        inRead_ = false;
        step(commit_);
    }

    void step(sqlite3_stmt* stmt) {
        const int rc = sqlite3_step(stmt);
        sqlite3_reset(stmt);
        if (rc != SQLITE_DONE) fail();
    }

    // Resets a query after its last step; throws when the step failed.
    void finish(sqlite3_stmt* stmt, int rc) {
        sqlite3_reset(stmt);
        sqlite3_clear_bindings(stmt);
        if (rc != SQLITE_ROW && rc != SQLITE_DONE) fail();
    }

    static void assignColumn(sqlite3_stmt* stmt, int index, std::string& into) {
        const auto* bytes = static_cast<const char*>(sqlite3_column_blob(stmt, index));
        const int size = sqlite3_column_bytes(stmt, index);
        if (bytes != nullptr)
            into.assign(bytes, static_cast<std::size_t>(size));
        else
            into.clear();
    }

    static std::string column(sqlite3_stmt* stmt, int index) {
        std::string bytes;
        assignColumn(stmt, index, bytes);
        return bytes;
    }

    void close() {
        for (sqlite3_stmt* stmt : statements_) sqlite3_finalize(stmt);
        statements_.clear();
        sqlite3_close(db_);
        db_ = nullptr;
    }

    std::string file_;
    sqlite3* db_ = nullptr;
    pid_t owner_ = getpid();
    std::vector<sqlite3_stmt*> statements_;
    sqlite3_stmt* insert_ = nullptr;
    sqlite3_stmt* update_ = nullptr;
    sqlite3_stmt* select_ = nullptr;
    std::vector<sqlite3_stmt*> scans_;  // by Seek
    sqlite3_stmt* begin_ = nullptr;
    sqlite3_stmt* commit_ = nullptr;
    bool inRead_ = false;
    unsigned long snapshot_ = 0;
    std::chrono::steady_clock::time_point readSince_;
    unsigned long readChanges_ = 0;
    sqlite3_stmt* delete_ = nullptr;
    sqlite3_stmt* deleteAll_ = nullptr;
    sqlite3_stmt* count_ = nullptr;
};

} // namespace

std::optional<StoredRecord> RecordStore::first(Seek seek, std::string_view key) {
    std::vector<StoredRecord> found;
    if (scan(seek, key, 1, found) == 0) return std::nullopt;
    return std::move(found[0]);
}

std::unique_ptr<RecordStore> openSqliteRecordStore(const std::string& path, const std::optional<FileKey>& proved) {
    return std::make_unique<SqliteRecordStore>(path, proved);
}

bool createSqliteRecordStore(const std::string& path, const std::string& markedAs) {
    return createSqliteFile(path, "record store", kCreateTable, markedAs);
}

} // namespace tavix::host
