// CICS transactions through the transaction host library, in one process:
// CICSBNCH reads the record of a key-sequenced cluster named by the key in its
// COMMAREA, adds two fullwords of it and RETURNs the COMMAREA with the sum,
// which every transaction checks.
// 100,000 transactions per iteration (runTransaction, TAVIX_VM_CLEAR between
// two); transactions per second. The program is compiled by bin/tavix
// --enable-cics with our translator, the cluster (1,000 records) defined and
// loaded by bin/tavixds.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>

#include "ChildRun.h"
#include "tools/cicstx/Transaction.h"
#include "vm/TavixVM.h"

namespace {

constexpr int kTransactions = 100000;
constexpr int kRecords = 1000;

const char* const kSource = R"(CICSBNCH DFHEIENT
         EXEC CICS ADDRESS COMMAREA(4)
         USING CA,4
         MVC   KEY,CAKEY
         MVC   LEN,=H'100'
         EXEC CICS READ FILE('BENCHKS') INTO(REC) RIDFLD(KEY)          X
               LENGTH(LEN)
         L     5,REC+8
         AL    5,REC+12
         ST    5,CASUM
         EXEC CICS RETURN COMMAREA(CAKEY) LENGTH(12)
         DROP  4
CA       DSECT
CAKEY    DS    CL8
CASUM    DS    F
         DFHEISTG
KEY      DS    CL8
LEN      DS    H
REC      DS    CL100
         DFHEIEND
         END   CICSBNCH
)";

std::string keyOf(int number) {
    char key[16];
    std::snprintf(key, sizeof key, "%08d", number);
    return key;
}

// The record of key `number` as loaded, one line of the load file.
std::string recordOf(int number) { return keyOf(number) + "RECORD NUMBER " + keyOf(number); }

uint32_t bigEndianWord(const std::string& bytes, std::size_t offset) {
    uint32_t value = 0;
    for (std::size_t k = 0; k < 4; ++k) value = value << 8 | static_cast<unsigned char>(bytes[offset + k]);
    return value;
}

// The COMMAREA a transaction is given for key `number`: the key and 4 bytes
// for the sum, which the program stores there.
std::string commareaOf(int number) { return keyOf(number) + std::string(4, ' '); }

// The COMMAREA CICSBNCH returns for key `number`: the key, then the sum of the
// record's fullwords at offsets 8 and 12 (big-endian, modulo 2^32).
std::string expectedCommarea(int number) {
    const std::string record = recordOf(number);
    const uint32_t sum = bigEndianWord(record, 8) + bigEndianWord(record, 12);
    std::string commarea = keyOf(number);
    for (int shift = 24; shift >= 0; shift -= 8) commarea += static_cast<char>(sum >> shift & 0xFF);
    return commarea;
}

// The program compiled and the cluster loaded in `dir`; the environment of
// this process set for the transactions.
bool prepare(const tavix::bench::WorkDir& dir) {
    const std::string bin = TAVIX_BIN_DIR;
    std::ofstream(dir.path() + "/CICSBNCH.asm") << kSource;
    std::ofstream records(dir.path() + "/records.txt");
    for (int i = 0; i < kRecords; ++i) records << recordOf(i) << "\n";
    records.close();
    const std::map<std::string, std::string> root = {{"TAVIX_DSROOT", dir.root()}};
    const bool ok =
        tavix::bench::runChild({bin + "/tavix", "--enable-cics", "CICSBNCH.asm"}, dir.path(),
                               {{"TAVIX_HOME", bin + "/.."}, {"STONEGATE_HOME", bin + "/.."}})
            .ok &&
        tavix::bench::runChild({bin + "/tavixds", "define", "BENCH.KSDS", "--ksds", "--keylen", "8", "--keyoff", "0",
                                "--lrecl", "100"},
                               dir.path(), root)
            .ok &&
        tavix::bench::runChild({bin + "/tavixds", "load", "BENCH.KSDS", "records.txt"}, dir.path(), root).ok;
    setenv("STEPLIB", dir.path().c_str(), 1);
    setenv("TAVIX_DSROOT", dir.root().c_str(), 1);
    setenv("DD_BENCHKS", "DSN=BENCH.KSDS", 1);
    unsetenv("TAVIX_LOG");
    return ok;
}

void BM_CicsReadComputeReturn(benchmark::State& state) {
    const tavix::bench::WorkDir dir("tavix_cics_bench_");
    if (!dir.ok() || !prepare(dir)) {
        state.SkipWithError(("cannot prepare the transaction: " + dir.log().substr(0, 2000)).c_str());
        return;
    }
    for (auto _ : state) {
        for (int i = 0; i < kTransactions; ++i) {
            TAVIX_VM_CLEAR();
            const tavix::cicstx::TransactionResult result =
                tavix::cicstx::runTransaction("CICSBNCH", commareaOf(i % kRecords), "BNCH");
            if (result.status != tavix::cicstx::TransactionStatus::Ok) {
                state.SkipWithError(("transaction failed: " + result.message).c_str());
                return;
            }
            if (result.commarea != expectedCommarea(i % kRecords)) {
                state.SkipWithError(("transaction " + std::to_string(i) + " returned a wrong COMMAREA: " +
                                     result.commarea.value_or("(none)"))
                                        .c_str());
                return;
            }
        }
    }
    state.counters["transactions_per_sec"] = benchmark::Counter(
        static_cast<double>(kTransactions) * static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}

BENCHMARK(BM_CicsReadComputeReturn)->Iterations(1)->Unit(benchmark::kSecond);

} // namespace

BENCHMARK_MAIN();
