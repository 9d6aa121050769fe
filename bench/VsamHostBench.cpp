// A key-sequenced cluster through the host's record calls, against SQLite
// itself.
//
// host_insert: 1,000,000 records of 100 bytes (an 8-byte key at offset 0) in
// key order through vexa_batch_write, each its own transaction;
// host_sequential_read: all of them through vexa_batch_read2 in key order;
// host_random_read: 100,000 keyed reads at random keys. sqlite_*: the same
// three on a table of the same shape with a plain loop over prepared
// statements (one transaction per insert, WAL, synchronous NORMAL): one query
// stepped through for the sequential read, one lookup per random read.
// Counters: records per second, and the process's peak resident size so far
// (peak_rss_MiB). The data lie in the temporary folder (TMPDIR).
#include <benchmark/benchmark.h>

#include <sqlite3.h>
#include <sys/resource.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <random>
#include <string>

#include "host/DataSetRoot.h"
#include "host/DataSets.h"
#include "host/Lorn.h"
#include "host/Vexa.h"

namespace {

namespace fs = std::filesystem;

constexpr long kRecords = 1000000;
constexpr long kRandomReads = 100000;
constexpr int kRecordLength = 100;
constexpr int kKeyLength = 8;

// Record i: its key (the number, 8 decimal digits) then filler.
void makeRecord(long i, char* record) {
    std::snprintf(record, kRecordLength + 1, "%08ld%-92s", i, "VSAM BENCH RECORD");
}

double peakRssMiB() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return static_cast<double>(usage.ru_maxrss) / 1024.0;
}

void report(benchmark::State& state, long records) {
    state.counters["records_per_s"] = benchmark::Counter(static_cast<double>(records), benchmark::Counter::kIsRate);
    state.counters["peak_rss_MiB"] = peakRssMiB();
}

// A data-set root in the temporary folder with the cluster BENCH.KSDS on DD
// BENCH, and the reference database next to it; removed at exit.
class Workspace {
public:
    Workspace() {
        std::string pattern = (fs::temp_directory_path() / "tavix_vsam_bench_XXXXXX").string();
        if (mkdtemp(pattern.data()) == nullptr) return;
        dir_ = pattern;
        setenv("TAVIX_DSROOT", (dir_ + "/root").c_str(), 1);
        setenv("DD_BENCH", "DSN=BENCH.KSDS", 1);
        tavix::host::CatalogEntry entry;
        entry.dsname = "BENCH.KSDS";
        entry.dsorg = "KSDS";
        entry.lrecl = kRecordLength;
        entry.keyLength = kKeyLength;
        ok_ = tavix::host::completeNewEntry(entry).empty() && tavix::host::defineDataSet(entry) == 0 &&
              lorn_initialize() == 0;
    }
    ~Workspace() {
        std::error_code ignored;
        if (!dir_.empty()) fs::remove_all(dir_, ignored);
    }
    bool ok() const { return ok_; }
    std::string referencePath() const { return dir_ + "/reference.db"; }

private:
    std::string dir_;
    bool ok_ = false;
};

Workspace& workspace() {
    static Workspace space;
    return space;
}

// A descriptor of the cluster, opened for input and output as a program's
// ACB is.
int openCluster(benchmark::State& state) {
    const int fd = workspace().ok() ? vexa_batch_open(lorn_get_dcbs(lorn_get("BENCH")),
                                                      VEXA_OPEN_SEQUENTIAL | VEXA_OPEN_DIRECT | VEXA_OPEN_INOUT)
                                    : -1;
    if (fd < 0) state.SkipWithError("cannot open the cluster");
    return fd;
}

void hostInsert(benchmark::State& state) {
    const int fd = openCluster(state);
    if (fd < 0) return;
    char record[kRecordLength + 1];
    for (auto _ : state) {
        for (long i = 0; i < kRecords; ++i) {
            makeRecord(i, record);
            if (vexa_batch_write(fd, -1, nullptr, kKeyLength, record, kRecordLength, VEXA_VSAM_KEY_IN_RECORD) != 0) {
                state.SkipWithError("write failed");
                break;
            }
        }
    }
    vexa_batch_close(fd, 0);
    report(state, kRecords);
}

void hostSequentialRead(benchmark::State& state) {
    const int fd = openCluster(state);
    if (fd < 0) return;
    char area[kRecordLength];
    long read = 0;
    for (auto _ : state) {
        int length = kRecordLength;
        while (vexa_batch_read2(fd, -1, nullptr, kKeyLength, area, &length,
                                VEXA_VSAM_NEXT | VEXA_VSAM_KEY_IN_RECORD) == 0) {
            ++read;
            length = kRecordLength;
        }
    }
    vexa_batch_close(fd, 0);
    if (read != kRecords) state.SkipWithError("not every record was read");
    report(state, read);
}

void hostRandomRead(benchmark::State& state) {
    const int fd = openCluster(state);
    if (fd < 0) return;
    std::mt19937 random(19);
    std::uniform_int_distribution<long> pick(0, kRecords - 1);
    char area[kRecordLength + 1];
    for (auto _ : state) {
        for (long i = 0; i < kRandomReads; ++i) {
            std::snprintf(area, sizeof area, "%08ld", pick(random));
            int length = kRecordLength;
            if (vexa_batch_read2(fd, -1, nullptr, kKeyLength, area, &length, VEXA_VSAM_KEY_IN_RECORD) != 0) {
                state.SkipWithError("a record was not found");
                break;
            }
        }
    }
    vexa_batch_close(fd, 0);
    report(state, kRandomReads);
}

// The reference: the same table in a database of its own.
class Reference {
public:
    Reference() {
        if (sqlite3_open(workspace().referencePath().c_str(), &db_) != SQLITE_OK) return;
        ok_ = exec("PRAGMA journal_mode=WAL") && exec("PRAGMA synchronous=NORMAL") &&
              exec("CREATE TABLE IF NOT EXISTS records (key BLOB PRIMARY KEY, data BLOB NOT NULL) WITHOUT ROWID");
    }
    ~Reference() { sqlite3_close(db_); }
    bool ok() const { return ok_; }
    sqlite3_stmt* prepare(const char* sql) {
        sqlite3_stmt* stmt = nullptr;
        sqlite3_prepare_v2(db_, sql, -1, &stmt, nullptr);
        return stmt;
    }

private:
    bool exec(const char* sql) { return sqlite3_exec(db_, sql, nullptr, nullptr, nullptr) == SQLITE_OK; }

    sqlite3* db_ = nullptr;
    bool ok_ = false;
};

void sqliteInsert(benchmark::State& state) {
    Reference reference;
    sqlite3_stmt* insert = reference.prepare("INSERT INTO records (key, data) VALUES (?1, ?2)");
    if (!reference.ok() || insert == nullptr) state.SkipWithError("cannot open the reference");
    char record[kRecordLength + 1];
    for (auto _ : state) {
        for (long i = 0; insert != nullptr && i < kRecords; ++i) {
            makeRecord(i, record);
            sqlite3_bind_blob(insert, 1, record, kKeyLength, SQLITE_STATIC);
            sqlite3_bind_blob(insert, 2, record, kRecordLength, SQLITE_STATIC);
            if (sqlite3_step(insert) != SQLITE_DONE) {
                state.SkipWithError("insert failed");
                break;
            }
            sqlite3_reset(insert);
        }
    }
    sqlite3_finalize(insert);
    report(state, kRecords);
}

void sqliteSequentialRead(benchmark::State& state) {
    Reference reference;
    sqlite3_stmt* scan = reference.prepare("SELECT key, data FROM records ORDER BY key");
    char area[kRecordLength];
    long read = 0;
    for (auto _ : state) {
        while (scan != nullptr && sqlite3_step(scan) == SQLITE_ROW) {
            std::memcpy(area, sqlite3_column_blob(scan, 1), static_cast<std::size_t>(sqlite3_column_bytes(scan, 1)));
            ++read;
        }
        benchmark::DoNotOptimize(area);
    }
    sqlite3_finalize(scan);
    if (read != kRecords) state.SkipWithError("not every record was read");
    report(state, read);
}

void sqliteRandomRead(benchmark::State& state) {
    Reference reference;
    sqlite3_stmt* select = reference.prepare("SELECT key, data FROM records WHERE key = ?1");
    std::mt19937 random(19);
    std::uniform_int_distribution<long> pick(0, kRecords - 1);
    char key[kKeyLength + 1];
    char area[kRecordLength];
    for (auto _ : state) {
        for (long i = 0; select != nullptr && i < kRandomReads; ++i) {
            std::snprintf(key, sizeof key, "%08ld", pick(random));
            sqlite3_bind_blob(select, 1, key, kKeyLength, SQLITE_STATIC);
            if (sqlite3_step(select) != SQLITE_ROW) {
                state.SkipWithError("a record was not found");
                break;
            }
            std::memcpy(area, sqlite3_column_blob(select, 1), static_cast<std::size_t>(sqlite3_column_bytes(select, 1)));
            sqlite3_reset(select);
        }
        benchmark::DoNotOptimize(area);
    }
    sqlite3_finalize(select);
    report(state, kRandomReads);
}

// Each runs once, in this order: the reads use what the inserts wrote.
BENCHMARK(hostInsert)->Name("host_insert")->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(hostSequentialRead)->Name("host_sequential_read")->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(hostRandomRead)->Name("host_random_read")->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(sqliteInsert)->Name("sqlite_insert")->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(sqliteSequentialRead)->Name("sqlite_sequential_read")->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(sqliteRandomRead)->Name("sqlite_random_read")->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace

BENCHMARK_MAIN();
