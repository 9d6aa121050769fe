// Rewriting one block of a data set opened UPDAT, small or large.
//
// dataset_update: a cataloged FB 80 data set of N blocks of 8,000 bytes (defined by
// bin/tavixds, its data written directly: 1 block is 8 KB, 12,500 blocks 100 MB) has its first
// block READ, changed and written back by a program compiled by bin/tavix and run by
// bin/vm_runner with DD_DATA=DSN=...,DISP=OLD. Each timed iteration is one such step.
// Counters: the data set's size, and the most the files in its folder held beyond it while a
// step ran (peak_extra_KiB, sampled every millisecond): an update should cost what it
// rewrites, so the 100 MB step should take about what the 8 KB one takes.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>

#include "ChildRun.h"

namespace {


constexpr long kBlockBytes = 8000;

const char* const kSource = R"(UPDATE1  CSECT
         SAVE  (14,12)
         LR    12,15
         USING UPDATE1,12
         OPEN  (UPDDCB,(UPDAT))
         LTR   15,15
         BNZ   FAIL
         READ  RDECB,SF,UPDDCB,BUF,'S'
         CHECK RDECB
         XI    BUF,X'01'
         WRITE WDECB,SF,UPDDCB,BUF,'S'
         CHECK WDECB
         CLOSE (UPDDCB)
         RETURN (14,12),RC=0
EOD      CLOSE (UPDDCB)
FAIL     RETURN (14,12),RC=8
UPDDCB   DCB   DDNAME=DATA,DSORG=PS,MACRF=(RP,WP),EODAD=EOD
BUF      DS    CL8000
         END
)";

using tavix::bench::runChild;


// A data set of `blocks` blocks of 80-byte records; false when it cannot be made.
bool makeDataSet(const tavix::bench::WorkDir& dir, long blocks) {
    const std::string bin = TAVIX_BIN_DIR;
    if (!runChild({bin + "/tavixds", "define", "BENCH.DATA", "--ps", "--recfm", "FB", "--lrecl", "80", "--blksize",
                   std::to_string(kBlockBytes)},
                  dir.path(), {{"TAVIX_DSROOT", dir.root()}})
             .ok)
        return false;
    std::string record = "OLD RECORD";
    record.resize(80, ' ');
    std::string block;
    while (static_cast<long>(block.size()) < kBlockBytes) block += record;
    std::ofstream data(dir.root() + "/volumes/TAVIX1/BENCH.DATA", std::ios::binary);
    for (long i = 0; i < blocks; ++i) data.write(block.data(), static_cast<std::streamsize>(block.size()));
    return data.good();
}

void BM_dataset_update_one_block(benchmark::State& state) {
    const long blocks = state.range(0);
    const tavix::bench::WorkDir dir("tavix_update_bench_");
    if (!dir.ok() || !dir.compile("UPDATE1", kSource, TAVIX_BIN_DIR, TAVIX_MACLIB_DIR) || !makeDataSet(dir, blocks)) {
        state.SkipWithError(("cannot prepare the data set: " + dir.log().substr(0, 2000)).c_str());
        return;
    }
    const std::string folder = dir.root() + "/volumes/TAVIX1";
    const std::string bin = TAVIX_BIN_DIR;
    std::uintmax_t peakExtra = 0;
    for (auto _ : state) {
        const tavix::bench::SampledRun step =
            tavix::bench::runSampled({bin + "/vm_runner", "UPDATE1"}, dir.path(),
                                     {{"STEPLIB", dir.path()}, {"TAVIX_DSROOT", dir.root()}, {"DD_DATA", "DSN=BENCH.DATA,DISP=OLD"}}, folder);
        const tavix::bench::ChildRun& run = step.run;
        if (!run.ok || step.after != step.before) {
            state.SkipWithError(("the step failed: " + dir.log().substr(0, 2000)).c_str());
            return;
        }
        state.SetIterationTime(run.seconds);
        peakExtra = std::max(peakExtra, step.peak - step.before);
    }
    state.counters["data_KB"] = static_cast<double>(blocks * kBlockBytes) / 1000.0;
    state.counters["peak_extra_KiB"] = static_cast<double>(peakExtra) / 1024.0;
}
// 8 KB and 100 MB.
BENCHMARK(BM_dataset_update_one_block)->Arg(1)->Arg(12500)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(10);

} // namespace

BENCHMARK_MAIN();
