// Extending a large data set by a few records (DISP=MOD).
//
// dataset_extend: a cataloged FB 80 data set of N MB (defined by bin/tavixds,
// its data written directly) is extended by 3 records by a program compiled by
// bin/tavix and run by bin/vm_runner with DD_OUT=DSN=...,DISP=MOD. Each timed
// iteration is one such step. Counters: the data set's size, and the most the
// files in its folder held beyond it while a step ran (peak_extra_KiB, sampled
// every millisecond): the cost of an extension should grow with the records
// added, not with the data set.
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


const char* const kSource = R"(EXTEND3  CSECT
         SAVE  (14,12)
         LR    12,15
         USING EXTEND3,12
         OPEN  (OUTDCB,(OUTPUT))
         LTR   15,15
         BNZ   FAIL
         LA    11,3
AGAIN    PUT   OUTDCB,REC
         BCT   11,AGAIN
         CLOSE (OUTDCB)
         RETURN (14,12),RC=0
FAIL     RETURN (14,12),RC=8
REC      DC    CL80'APPENDED RECORD'
OUTDCB   DCB   DDNAME=OUT,DSORG=PS,MACRF=(PM)
         END
)";

using tavix::bench::runChild;


// A data set of `megabytes` MB of 80-byte records; false when it cannot be made.
bool makeDataSet(const tavix::bench::WorkDir& dir, long megabytes) {
    const std::string bin = TAVIX_BIN_DIR;
    if (!runChild({bin + "/tavixds", "define", "BENCH.DATA", "--ps", "--recfm", "FB", "--lrecl", "80"}, dir.path(),
                  {{"TAVIX_DSROOT", dir.root()}})
             .ok)
        return false;
    std::string record = "OLD RECORD";
    record.resize(80, ' ');
    std::string block;
    for (int i = 0; i < 12500; ++i) block += record;
    std::ofstream data(dir.root() + "/volumes/TAVIX1/BENCH.DATA", std::ios::binary);
    for (long i = 0; i < megabytes; ++i) data.write(block.data(), static_cast<std::streamsize>(block.size()));
    return data.good();
}

void BM_dataset_extend(benchmark::State& state) {
    const long megabytes = state.range(0);
    const tavix::bench::WorkDir dir("tavix_extend_bench_");
    if (!dir.ok() || !dir.compile("EXTEND3", kSource, TAVIX_BIN_DIR, TAVIX_MACLIB_DIR) ||
        !makeDataSet(dir, megabytes)) {
        state.SkipWithError(("cannot prepare the data set: " + dir.log().substr(0, 2000)).c_str());
        return;
    }
    const std::string folder = dir.root() + "/volumes/TAVIX1";
    const std::string bin = TAVIX_BIN_DIR;
    std::uintmax_t peakExtra = 0;
    for (auto _ : state) {
        const tavix::bench::SampledRun step =
            tavix::bench::runSampled({bin + "/vm_runner", "EXTEND3"}, dir.path(),
                                     {{"STEPLIB", dir.path()}, {"TAVIX_DSROOT", dir.root()}, {"DD_OUT", "DSN=BENCH.DATA,DISP=MOD"}}, folder);
        const tavix::bench::ChildRun& run = step.run;
        if (!run.ok || step.after != step.before + 240) {
            state.SkipWithError(("the step failed: " + dir.log().substr(0, 2000)).c_str());
            return;
        }
        state.SetIterationTime(run.seconds);
        peakExtra = std::max(peakExtra, step.peak - step.before);
    }
    state.counters["data_MB"] = static_cast<double>(megabytes);
    state.counters["peak_extra_KiB"] = static_cast<double>(peakExtra) / 1024.0;
}
BENCHMARK(BM_dataset_extend)->Arg(400)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(5);

} // namespace

BENCHMARK_MAIN();
