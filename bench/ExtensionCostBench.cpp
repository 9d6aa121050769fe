// What keeping the old bytes of an extension whole costs, against the shell appending.
//
// extend_in_place: a cataloged FB 80 data set of 100 MB (defined by bin/tavixds, its data
// written directly) extended by 1,000 records (DISP=MOD) by a program compiled by
// bin/tavix and run by bin/vm_runner: each timed iteration is one such step, the record
// on the file made, changed before each write and removed, and the data synced.
// cat_append_sync: the same 80,000 bytes appended to a file of 100 MB by
// `sh -c 'cat <records> >> <file> && sync <file>'`. extend_in_place runs it too, in turn
// with each step, and reports the ratio of the median times (`extend_over_cat`; the goal is
// at most 1.5).
// extend_without_attributes and cat_append_sync_without_attributes: the same two on a file
// system that keeps no extended attributes (ramfs, mounted in a mount namespace of the
// benchmark's own; root only), where the extension is made in place all the same, its record
// kept in the data set's catalog entry; extend_without_attributes reports its ratio to the
// shell there (the goal is at most 3).
// step_to_dummy: the step of extend_in_place with DD OUT DUMMY, what a step costs without
// its output.
// Run it where the data would lie (TAVIX_BENCH_DIR on a disk): under /dev/shm a sync
// costs nothing.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "ChildRun.h"
#include "tests/support/RamfsMount.h"

namespace {

namespace fs = std::filesystem;

constexpr long kMegabytes = 100;
constexpr int kRecords = 1000;

const char* const kSource = R"(EXTEND   CSECT
         SAVE  (14,12)
         LR    12,15
         USING EXTEND,12
         OPEN  (OUTDCB,(OUTPUT))
         LTR   15,15
         BNZ   FAIL
         L     11,COUNT
AGAIN    PUT   OUTDCB,REC
         BCT   11,AGAIN
         CLOSE (OUTDCB)
         RETURN (14,12),RC=0
FAIL     RETURN (14,12),RC=8
COUNT    DC    F'1000'
REC      DC    CL80'APPENDED RECORD'
OUTDCB   DCB   DDNAME=OUT,DSORG=PS,MACRF=(PM)
         END
)";

using tavix::bench::median;
using tavix::bench::runChild;

std::string record() {
    std::string text = "APPENDED RECORD";
    text.resize(80, ' ');
    return text;
}

// `file` made `megabytes` MB of 80-byte records: false when it cannot be written.
bool writeOld(const std::string& file, long megabytes) {
    std::string old = "OLD RECORD";
    old.resize(80, ' ');
    std::string block;
    for (int i = 0; i < 12500; ++i) block += old;
    std::ofstream data(file, std::ios::binary);
    for (long i = 0; i < megabytes; ++i) data.write(block.data(), static_cast<std::streamsize>(block.size()));
    return data.good();
}

// ramfs, a file system that keeps no extended attributes, mounted at `at` (made) in a mount
// namespace of the process's own when `wanted`, in `mount`: false when it cannot be had.
bool mountedWhenWanted(std::optional<tavix::test::RamfsMount>& mount, const std::string& at, bool wanted) {
    if (!wanted) {
        return true;
    }
    std::error_code ignored;
    fs::create_directories(at, ignored);
    return mount.emplace(at).mounted();
}

// The shell appending kRecords records to a file of kMegabytes in the folder `folder`, and
// syncing it.
class CatAppend {
public:
    CatAppend(const tavix::bench::WorkDir& dir, const std::string& folder)
        : dir_(dir), data_(folder + "/cat.data"), records_(dir.path() + "/cat.records") {
        std::string appended;
        for (int i = 0; i < kRecords; ++i) appended += record();
        std::ofstream(records_, std::ios::binary) << appended;
        ok_ = writeOld(data_, kMegabytes);
    }
    bool ok() const { return ok_; }
    tavix::bench::ChildRun run() const {
        return runChild({"/bin/sh", "-c", "cat \"$0\" >> \"$1\" && sync \"$1\"", records_, data_}, dir_.path(), {});
    }

private:
    const tavix::bench::WorkDir& dir_;
    std::string data_;
    std::string records_;
    bool ok_ = false;
};

// One step of EXTEND over a data set of kMegabytes with DD OUT `dd` per iteration; the
// data set grows by `grows` bytes each time. With `againstCat`, the shell's append in turn.
// The data-set root lies on ramfs when `ramfs`.
void runSteps(benchmark::State& state, const std::string& dd, std::uintmax_t grows, bool againstCat = false,
              bool ramfs = false) {
    const tavix::bench::WorkDir dir("tavix_extension_cost_");
    std::optional<tavix::test::RamfsMount> mount;
    if (!mountedWhenWanted(mount, dir.root(), ramfs)) {
        state.SkipWithError("cannot mount ramfs (root only)");
        return;
    }
    const std::string bin = TAVIX_BIN_DIR;
    const std::string data = dir.root() + "/volumes/TAVIX1/BENCH.DATA";
    if (!dir.ok() || !dir.compile("EXTEND", kSource, TAVIX_BIN_DIR, TAVIX_MACLIB_DIR) ||
        !runChild({bin + "/tavixds", "define", "BENCH.DATA", "--ps", "--recfm", "FB", "--lrecl", "80"}, dir.path(),
                  {{"TAVIX_DSROOT", dir.root()}})
             .ok ||
        !writeOld(data, kMegabytes)) {
        state.SkipWithError(("cannot prepare the data set: " + dir.log().substr(0, 2000)).c_str());
        return;
    }
    const CatAppend cat(dir, ramfs ? dir.root() : dir.path());
    std::vector<double> steps;
    std::vector<double> cats;
    for (auto _ : state) {
        const std::uintmax_t before = fs::file_size(data);
        const tavix::bench::ChildRun run = runChild({bin + "/vm_runner", "EXTEND"}, dir.path(),
                                                    {{"STEPLIB", dir.path()}, {"TAVIX_DSROOT", dir.root()}, {"DD_OUT", dd}});
        if (!run.ok || fs::file_size(data) != before + grows) {
            state.SkipWithError(("the step failed: " + dir.log().substr(0, 2000)).c_str());
            return;
        }
        state.SetIterationTime(run.seconds);
        steps.push_back(run.seconds);
        if (againstCat) {
            const tavix::bench::ChildRun shell = cat.run();
            if (!cat.ok() || !shell.ok) {
                state.SkipWithError(("the shell failed: " + dir.log().substr(0, 2000)).c_str());
                return;
            }
            cats.push_back(shell.seconds);
        }
    }
    state.counters["data_MB"] = static_cast<double>(kMegabytes);
    if (againstCat) state.counters["extend_over_cat"] = median(steps) / median(cats);
}

void BM_extend_in_place(benchmark::State& state) {
    runSteps(state, "DSN=BENCH.DATA,DISP=MOD", kRecords * 80, true);
}
BENCHMARK(BM_extend_in_place)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(20);

void BM_step_to_dummy(benchmark::State& state) { runSteps(state, "DUMMY", 0); }
BENCHMARK(BM_step_to_dummy)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(20);

// The shell appending to a file of kMegabytes, on ramfs when `ramfs`.
void appendByShell(benchmark::State& state, bool ramfs) {
    const tavix::bench::WorkDir dir("tavix_extension_cost_");
    std::optional<tavix::test::RamfsMount> mount;
    const bool mounted = mountedWhenWanted(mount, dir.path() + "/ram", ramfs);
    const CatAppend cat(dir, ramfs ? dir.path() + "/ram" : dir.path());
    if (!dir.ok() || !mounted || !cat.ok()) {
        state.SkipWithError("cannot prepare the file");
        return;
    }
    for (auto _ : state) {
        const tavix::bench::ChildRun run = cat.run();
        if (!run.ok) {
            state.SkipWithError(("the shell failed: " + dir.log().substr(0, 2000)).c_str());
            return;
        }
        state.SetIterationTime(run.seconds);
    }
    state.counters["data_MB"] = static_cast<double>(kMegabytes);
}

void BM_cat_append_sync(benchmark::State& state) { appendByShell(state, false); }
BENCHMARK(BM_cat_append_sync)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(20);

void BM_extend_without_attributes(benchmark::State& state) {
    runSteps(state, "DSN=BENCH.DATA,DISP=MOD", kRecords * 80, true, true);
}
BENCHMARK(BM_extend_without_attributes)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(20);

void BM_cat_append_sync_without_attributes(benchmark::State& state) { appendByShell(state, true); }
BENCHMARK(BM_cat_append_sync_without_attributes)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(20);

} // namespace

BENCHMARK_MAIN();
