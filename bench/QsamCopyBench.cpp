// QSAM copy in the virtual machine against cp.
//
// qsam_copy: a program compiled by bin/tavix with samples/maclib copies a file
// of N 80-byte FB records with GET and PUT in move mode; bin/vm_runner runs it
// as a child with DD_SYSUT1/DD_SYSUT2 naming host files. Reports records moved
// per second (read plus written: 2N per run) and the child's peak resident
// size (peak_rss_MiB, from wait4), for N = 100,000 and 1,000,000, so that a
// size that grew with the file would show.
// cp_copy: /bin/cp of the same file, the same counter, for reference.
#include <benchmark/benchmark.h>


#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <string>
#include <vector>

#include "ChildRun.h"

namespace {

namespace fs = std::filesystem;

const char* const kCopySource = R"(QCOPY    CSECT
         SAVE  (14,12)
         LR    12,15
         USING QCOPY,12
         OPEN  (INDCB,(INPUT),OUTDCB,(OUTPUT))
         LTR   15,15
         BNZ   FAIL
LOOP     GET   INDCB,REC
         PUT   OUTDCB,REC
         B     LOOP
ENDIN    CLOSE (INDCB,,OUTDCB)
         RETURN (14,12),RC=0
FAIL     RETURN (14,12),RC=8
REC      DS    CL80
INDCB    DCB   DDNAME=SYSUT1,DSORG=PS,MACRF=(GM),EODAD=ENDIN
OUTDCB   DCB   DDNAME=SYSUT2,DSORG=PS,MACRF=(PM)
         END
)";

using Run = tavix::bench::ChildRun;
using tavix::bench::runChild;

// A directory with the compiled program and an input of `records` records.
class Workspace {
public:
    explicit Workspace(long records) : dir_("tavix_qsam_bench_") {
        if (!dir_.ok()) return;
        std::ofstream input(inputPath(), std::ios::binary);
        char record[81];
        for (long i = 0; i < records; ++i) {
            std::snprintf(record, sizeof record, "%-80s", ("RECORD " + std::to_string(i)).c_str());
            input.write(record, 80);
        }
        input.close();
        ok_ = input.good() && dir_.compile("QCOPY", kCopySource, TAVIX_BIN_DIR, TAVIX_MACLIB_DIR);
    }
    bool ok() const { return ok_; }
    const std::string& dir() const { return dir_.path(); }
    std::string inputPath() const { return dir() + "/in.dat"; }
    std::string outputPath() const { return dir() + "/out.dat"; }
    std::string log() const { return dir_.log(); }

private:
    tavix::bench::WorkDir dir_;
    bool ok_ = false;
};

Run copyInVm(const Workspace& ws) {
    const std::string bin = TAVIX_BIN_DIR;
    return runChild({bin + "/vm_runner", "QCOPY"}, ws.dir(),
                    {{"STEPLIB", ws.dir()},
                     {"TAVIX_DSROOT", ws.dir() + "/root"},
                     {"DD_SYSUT1", ws.inputPath() + ",RECFM=FB,LRECL=80,BLKSIZE=27920"},
                     {"DD_SYSUT2", ws.outputPath() + ",RECFM=FB,LRECL=80,BLKSIZE=27920"}});
}

Run copyWithCp(const Workspace& ws) { return runChild({"/bin/cp", ws.inputPath(), ws.outputPath()}, ws.dir(), {}); }

void measureCopy(benchmark::State& state, Run (*copy)(const Workspace&)) {
    const long records = state.range(0);
    const Workspace ws(records);
    if (!ws.ok()) {
        state.SkipWithError("cannot compile the copy program or write the input");
        return;
    }
    // Setup run: the copy must be whole.
    const Run first = copy(ws);
    if (!first.ok || fs::file_size(ws.outputPath()) != static_cast<std::uintmax_t>(records) * 80) {
        state.SkipWithError(("the copy failed: " + ws.log().substr(0, 2000)).c_str());
        return;
    }
    long peakKiB = first.maxRssKiB;
    for (auto _ : state) {
        const Run run = copy(ws);
        if (!run.ok) {
            state.SkipWithError("the copy failed in the timed loop");
            return;
        }
        peakKiB = std::max(peakKiB, run.maxRssKiB);
    }
    state.counters["records_per_sec"] =
        benchmark::Counter(2.0 * static_cast<double>(records) * static_cast<double>(state.iterations()),
                           benchmark::Counter::kIsRate);
    state.counters["peak_rss_MiB"] = static_cast<double>(peakKiB) / 1024.0;
}

void BM_qsam_copy(benchmark::State& state) { measureCopy(state, copyInVm); }
BENCHMARK(BM_qsam_copy)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

void BM_cp_copy(benchmark::State& state) { measureCopy(state, copyWithCp); }
BENCHMARK(BM_cp_copy)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

} // namespace

BENCHMARK_MAIN();
