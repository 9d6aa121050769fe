// VSAM key-sequenced cluster through the virtual machine.
//
// Three programs compiled by bin/tavix with samples/maclib run as
// bin/vm_runner children against a cluster defined by bin/tavixds (8-byte
// keys, 100-byte records): VSLOAD PUTs N records in key order, VSSEQ GETs
// them all sequentially to the end, VSRAND GETs 100,000 records by random
// keys (DIR). Each reports records per second and the child's peak resident
// size (peak_rss_MiB, from wait4), for N = 100,000 and 1,000,000, so that a
// size that grew with the cluster would show. Each benchmark runs its step
// once per iteration on a freshly loaded cluster (loading is untimed for the
// read steps). SQLite's own figures for the same operations are in
// vsam_host_bench.
//
// vsam_vm_insert_vs_sqlite: VSLOAD of 100,000 records against a plain loop
// inserting the same rows into SQLite (a table of the same shape, WAL,
// synchronous NORMAL as the cluster's store, one transaction per row, one
// prepared statement; timed from opening the database to closing it), both
// in the same directory in each iteration; counter vsam_over_sqlite: the
// VM step's time over the loop's.
#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <chrono>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <string>
#include <vector>

#include "ChildRun.h"

namespace {


constexpr long kRandomReads = 100000;

// @COUNT@ is replaced by the number of records.
const char* const kLoadSource = R"(VSLOAD   CSECT
         SAVE  (14,12)
         LR    12,15
         USING VSLOAD,12
         OPEN  (KSACB)
         LTR   15,15
         BNZ   FAIL
         SR    3,3
         L     4,=F'@COUNT@'
LOOP     CVD   3,DW
         UNPK  REC(8),DW
         PUT   RPL=KSRPL
         LA    3,1(,3)
         BCT   4,LOOP
         CLOSE (KSACB)
         RETURN (14,12),RC=0
FAIL     RETURN (14,12),RC=8
DW       DS    D
REC      DC    CL100'RECORD'
KSACB    ACB   DDNAME=KSDS,MACRF=(KEY,SEQ,OUT)
KSRPL    RPL   ACB=KSACB,AREA=REC,AREALEN=100,RECLEN=100,              X
               OPTCD=(KEY,SEQ)
         END
)";

const char* const kSequentialSource = R"(VSSEQ    CSECT
         SAVE  (14,12)
         LR    12,15
         USING VSSEQ,12
         OPEN  (KSACB)
         LTR   15,15
         BNZ   FAIL
         SR    3,3
LOOP     GET   RPL=KSRPL
         LTR   15,15
         BNZ   DONE
         LA    3,1(,3)
         B     LOOP
DONE     CLOSE (KSACB)
         C     3,=F'@COUNT@'
         BNE   FAIL
         RETURN (14,12),RC=0
FAIL     RETURN (14,12),RC=8
REC      DS    CL100
KSACB    ACB   DDNAME=KSDS,MACRF=(KEY,SEQ,IN)
KSRPL    RPL   ACB=KSACB,AREA=REC,AREALEN=100,OPTCD=(KEY,SEQ)
         END
)";

// Keys from a linear congruential sequence, modulo the number of records.
const char* const kRandomSource = R"(VSRAND   CSECT
         SAVE  (14,12)
         LR    12,15
         USING VSRAND,12
         OPEN  (KSACB)
         LTR   15,15
         BNZ   FAIL
         L     6,=F'12345'
         L     7,=F'@READS@'
         L     8,=F'69069'
LOOP     MSR   6,8
         A     6,=F'1'
         LR    5,6
         SRL   5,1
         SR    4,4
         D     4,=F'@COUNT@'
         CVD   4,DW
         UNPK  KEY(8),DW
         GET   RPL=KSRPL
         LTR   15,15
         BNZ   FAIL
         BCT   7,LOOP
         CLOSE (KSACB)
         RETURN (14,12),RC=0
FAIL     RETURN (14,12),RC=8
DW       DS    D
KEY      DS    CL8
REC      DS    CL100
KSACB    ACB   DDNAME=KSDS,MACRF=(KEY,DIR,IN)
KSRPL    RPL   ACB=KSACB,AREA=REC,AREALEN=100,ARG=KEY,OPTCD=(KEY,DIR)
         END
)";

using Run = tavix::bench::ChildRun;

// A child run; for vm_runner the program's return code must be 0 as well.
Run runChild(const std::vector<std::string>& args, const std::string& dir,
             const std::map<std::string, std::string>& env) {
    Run run = tavix::bench::runChild(args, dir, env);
    if (!run.ok || !args[0].ends_with("vm_runner")) return run;
    std::ifstream in(dir + "/run.log");
    const std::string out((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    run.ok = out.find("RC=0\n") != std::string::npos;
    return run;
}

std::string replaced(std::string text, const std::string& from, const std::string& to) {
    for (std::size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size()))
        text.replace(at, from.size(), to);
    return text;
}

// A directory with the three programs compiled for `records` records.
class Workspace {
public:
    explicit Workspace(long records) : dir_("tavix_vsam_bench_") {
        ok_ = dir_.ok();
        const std::pair<const char*, const char*> programs[] = {
            {"VSLOAD", kLoadSource}, {"VSSEQ", kSequentialSource}, {"VSRAND", kRandomSource}};
        for (const auto& [name, source] : programs) {
            const std::string text = replaced(replaced(source, "@COUNT@", std::to_string(records)), "@READS@",
                                              std::to_string(kRandomReads));
            ok_ = ok_ && dir_.compile(name, text, TAVIX_BIN_DIR, TAVIX_MACLIB_DIR);
        }
    }
    bool ok() const { return ok_; }
    std::string log() const { return dir_.log(); }
    const std::string& path() const { return dir_.path(); }
    // A fresh, empty cluster.
    bool define() const {
        const std::string bin = TAVIX_BIN_DIR;
        const std::map<std::string, std::string> env = {{"TAVIX_DSROOT", dir_.root()}};
        runChild({bin + "/tavixds", "delete", "BENCH.KSDS"}, dir_.path(), env);
        return runChild({bin + "/tavixds", "define", "BENCH.KSDS", "--ksds", "--keylen", "8", "--keyoff", "0",
                         "--lrecl", "100"},
                        dir_.path(), env)
            .ok;
    }
    Run step(const char* program) const {
        const std::string bin = TAVIX_BIN_DIR;
        return runChild({bin + "/vm_runner", program}, dir_.path(),
                        {{"STEPLIB", dir_.path()}, {"TAVIX_DSROOT", dir_.root()}, {"DD_KSDS", "DSN=BENCH.KSDS,DISP=OLD"}});
    }

private:
    tavix::bench::WorkDir dir_;
    bool ok_ = false;
};

// One timed step per iteration; `reads` records per step (0: the cluster size).
void measure(benchmark::State& state, const char* program, long reads) {
    const long records = state.range(0);
    const Workspace ws(records);
    if (!ws.ok()) {
        state.SkipWithError("cannot compile the programs");
        return;
    }
    const bool loadStep = std::string(program) == "VSLOAD";
    long peakKiB = 0;
    for (auto _ : state) {
        if (!ws.define() || (!loadStep && !ws.step("VSLOAD").ok)) {
            state.SkipWithError(("cannot load the cluster: " + ws.log().substr(0, 2000)).c_str());
            return;
        }
        const Run run = ws.step(program);
        if (!run.ok) {
            state.SkipWithError((std::string(program) + " failed: " + ws.log().substr(0, 2000)).c_str());
            return;
        }
        state.SetIterationTime(run.seconds);
        peakKiB = std::max(peakKiB, run.maxRssKiB);
    }
    const double perStep = static_cast<double>(reads != 0 ? reads : records);
    state.counters["records_per_sec"] =
        benchmark::Counter(perStep * static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
    state.counters["peak_rss_MiB"] = static_cast<double>(peakKiB) / 1024.0;
}

// The reference: `records` rows as VSLOAD writes them (the 8-digit key, then
// blanks to 100 bytes) inserted into a fresh database at `path`; the seconds
// it took, or a negative number when SQLite failed.
double sqliteInsertSeconds(const std::string& path, long records) {
    const auto start = std::chrono::steady_clock::now();
    sqlite3* db = nullptr;
    sqlite3_stmt* insert = nullptr;
    bool ok = sqlite3_open(path.c_str(), &db) == SQLITE_OK;
    for (const char* sql : {"PRAGMA journal_mode=WAL", "PRAGMA synchronous=NORMAL",
                            "CREATE TABLE records (key BLOB PRIMARY KEY, data BLOB NOT NULL) WITHOUT ROWID"})
        ok = ok && sqlite3_exec(db, sql, nullptr, nullptr, nullptr) == SQLITE_OK;
    ok = ok && sqlite3_prepare_v2(db, "INSERT INTO records (key, data) VALUES (?1, ?2)", -1, &insert, nullptr) ==
                   SQLITE_OK;
    char record[100];
    std::memset(record, ' ', sizeof record);
    char key[12];
    for (long i = 0; ok && i < records; ++i) {
        std::snprintf(key, sizeof key, "%08ld", i % 100000000);
        std::memcpy(record, key, 8);
        sqlite3_bind_blob(insert, 1, record, 8, SQLITE_STATIC);
        sqlite3_bind_blob(insert, 2, record, 100, SQLITE_STATIC);
        ok = sqlite3_step(insert) == SQLITE_DONE;
        sqlite3_reset(insert);
    }
    sqlite3_finalize(insert);
    ok = sqlite3_close(db) == SQLITE_OK && ok;
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    for (const char* suffix : {"", "-wal", "-shm"}) std::remove((path + suffix).c_str());
    return ok ? seconds : -1;
}

// Each iteration times the reference loop, then the VM step on a fresh
// cluster; the time reported is the VM step's.
void BM_vsam_vm_insert_vs_sqlite(benchmark::State& state) {
    const long records = state.range(0);
    const Workspace ws(records);
    if (!ws.ok()) {
        state.SkipWithError("cannot compile the programs");
        return;
    }
    double vmSeconds = 0;
    double sqliteSeconds = 0;
    for (auto _ : state) {
        const double reference = sqliteInsertSeconds(ws.path() + "/reference.db", records);
        if (reference < 0 || !ws.define()) {
            state.SkipWithError("cannot make the reference database or the cluster");
            return;
        }
        const Run run = ws.step("VSLOAD");
        if (!run.ok) {
            state.SkipWithError(("VSLOAD failed: " + ws.log().substr(0, 2000)).c_str());
            return;
        }
        state.SetIterationTime(run.seconds);
        vmSeconds += run.seconds;
        sqliteSeconds += reference;
    }
    state.counters["records_per_sec"] =
        benchmark::Counter(static_cast<double>(records * state.iterations()), benchmark::Counter::kIsRate);
    state.counters["vsam_over_sqlite"] = vmSeconds / sqliteSeconds;
}
BENCHMARK(BM_vsam_vm_insert_vs_sqlite)->Arg(100000)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(3);

void BM_vsam_vm_insert(benchmark::State& state) { measure(state, "VSLOAD", 0); }
BENCHMARK(BM_vsam_vm_insert)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(1);

void BM_vsam_vm_sequential(benchmark::State& state) { measure(state, "VSSEQ", 0); }
BENCHMARK(BM_vsam_vm_sequential)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(1);

void BM_vsam_vm_random(benchmark::State& state) { measure(state, "VSRAND", kRandomReads); }
BENCHMARK(BM_vsam_vm_random)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(1);

} // namespace

BENCHMARK_MAIN();
