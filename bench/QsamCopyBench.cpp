// QSAM copy in the virtual machine against cp.
//
// qsam_copy: a program compiled by bin/tavix with samples/maclib copies a file
// of N 80-byte FB records with GET and PUT, in move mode (QCOPY) or locate
// mode (QCOPYL); bin/vm_runner runs it as a child with DD_SYSUT1/DD_SYSUT2
// naming host files. Each timed iteration copies the file in the VM, then with
// /bin/cp, both from a warm page cache. Counters: records moved per second
// (read plus written: 2N per copy), the child's peak resident size
// (peak_rss_MiB, from wait4), for N = 100,000 and 1,000,000 so that a size
// that grew with the file would show, and qsam_over_cp, the median wall time
// of the VM copy over the median wall time of cp.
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

constexpr const char* kMoveSource = R"(QCOPY    CSECT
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

// Locate mode: GET gives the record's address, PUT the buffer of the next
// output record (written by the next PUT or CLOSE).
constexpr const char* kLocateSource = R"(QCOPYL   CSECT
         SAVE  (14,12)
         LR    12,15
         USING QCOPYL,12
         OPEN  (INDCB,(INPUT),OUTDCB,(OUTPUT))
         LTR   15,15
         BNZ   FAIL
LOOP     GET   INDCB
         LR    2,1
         PUT   OUTDCB
         MVC   0(80,1),0(2)
         B     LOOP
ENDIN    CLOSE (INDCB,,OUTDCB)
         RETURN (14,12),RC=0
FAIL     RETURN (14,12),RC=8
INDCB    DCB   DDNAME=SYSUT1,DSORG=PS,MACRF=(GL),EODAD=ENDIN
OUTDCB   DCB   DDNAME=SYSUT2,DSORG=PS,MACRF=(PL)
         END
)";

struct CopyProgram {
    const char* name;
    const char* source;
};
constexpr CopyProgram kMoveMode{"QCOPY", kMoveSource};
constexpr CopyProgram kLocateMode{"QCOPYL", kLocateSource};

using Run = tavix::bench::ChildRun;
using tavix::bench::median;
using tavix::bench::runChild;

// A directory with the compiled program and an input of `records` records.
class Workspace {
public:
    Workspace(const CopyProgram& program, long records) : program_(program.name), dir_("tavix_qsam_bench_") {
        if (!dir_.ok()) return;
        std::ofstream input(inputPath(), std::ios::binary);
        char record[81];
        for (long i = 0; i < records; ++i) {
            std::snprintf(record, sizeof record, "%-80s", ("RECORD " + std::to_string(i)).c_str());
            input.write(record, 80);
        }
        input.close();
        ok_ = input.good() && dir_.compile(program.name, program.source, TAVIX_BIN_DIR, TAVIX_MACLIB_DIR);
    }
    bool ok() const { return ok_; }
    const std::string& program() const { return program_; }
    const std::string& dir() const { return dir_.path(); }
    std::string inputPath() const { return dir() + "/in.dat"; }
    std::string outputPath() const { return dir() + "/out.dat"; }
    std::string log() const { return dir_.log(); }

private:
    std::string program_;
    tavix::bench::WorkDir dir_;
    bool ok_ = false;
};

Run copyInVm(const Workspace& ws) {
    const std::string bin = TAVIX_BIN_DIR;
    return runChild({bin + "/vm_runner", ws.program()}, ws.dir(),
                    {{"STEPLIB", ws.dir()},
                     {"TAVIX_DSROOT", ws.dir() + "/root"},
                     {"DD_SYSUT1", ws.inputPath() + ",RECFM=FB,LRECL=80,BLKSIZE=27920"},
                     {"DD_SYSUT2", ws.outputPath() + ",RECFM=FB,LRECL=80,BLKSIZE=27920"}});
}

Run copyWithCp(const Workspace& ws) { return runChild({"/bin/cp", ws.inputPath(), ws.outputPath()}, ws.dir(), {}); }

// One copy of the file: whole, or false.
bool copied(const Workspace& ws, const Run& run, long records) {
    return run.ok && fs::file_size(ws.outputPath()) == static_cast<std::uintmax_t>(records) * 80;
}

void measureCopy(benchmark::State& state, const CopyProgram& program) {
    const long records = state.range(0);
    const Workspace ws(program, records);
    if (!ws.ok()) {
        state.SkipWithError("cannot compile the copy program or write the input");
        return;
    }
    // Setup runs: the copies must be whole, and they warm the page cache.
    const Run first = copyInVm(ws);
    if (!copied(ws, first, records) || !copied(ws, copyWithCp(ws), records)) {
        state.SkipWithError(("the copy failed: " + ws.log().substr(0, 2000)).c_str());
        return;
    }
    long peakKiB = first.maxRssKiB;
    std::vector<double> vmSeconds, cpSeconds;
    for (auto _ : state) {
        const Run run = copyInVm(ws);
        const Run reference = copyWithCp(ws);
        if (!run.ok || !reference.ok) {
            state.SkipWithError("a copy failed in the timed loop");
            return;
        }
        state.SetIterationTime(run.seconds);
        vmSeconds.push_back(run.seconds);
        cpSeconds.push_back(reference.seconds);
        peakKiB = std::max(peakKiB, run.maxRssKiB);
    }
    state.counters["records_per_sec"] =
        benchmark::Counter(2.0 * static_cast<double>(records) * static_cast<double>(state.iterations()),
                           benchmark::Counter::kIsRate);
    state.counters["peak_rss_MiB"] = static_cast<double>(peakKiB) / 1024.0;
    state.counters["cp_ms"] = median(cpSeconds) * 1000.0;
    state.counters["qsam_over_cp"] = median(vmSeconds) / median(cpSeconds);
}

void BM_qsam_copy(benchmark::State& state) { measureCopy(state, kMoveMode); }
BENCHMARK(BM_qsam_copy)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(5);

void BM_qsam_copy_locate(benchmark::State& state) { measureCopy(state, kLocateMode); }
BENCHMARK(BM_qsam_copy_locate)->Arg(1000000)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(5);

} // namespace

BENCHMARK_MAIN();
