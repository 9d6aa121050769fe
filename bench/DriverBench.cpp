// The compile driver end to end: bin/tavix takes a generated plain source (no
// macros) through both stages, tavixpp then tavixa, at 100,000 and at 200,000
// lines. Reports the lines per second at the margin, (200k - 100k) / (t200 -
// t100), so that start-up costs drop out, and how the marginal time splits:
// each stage run alone on the same files, and what is left for the driver
// itself between the stages. One repetition runs every program on both sizes,
// the sizes and programs alternating; the aggregates give the median.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <map>
#include <string>
#include <vector>

#include "bench/AsmSource.h"
#include "ChildRun.h"

namespace {

using tavix::bench::ChildRun;
using tavix::bench::runChild;

constexpr std::size_t kSmallLines = 100000;
constexpr std::size_t kLargeLines = 200000;

// Source names by size: S100K.asm, S200K.asm.
std::string stem(std::size_t lines) { return "S" + std::to_string(lines / 1000) + "K"; }

// A directory with both generated sources.
class Workspace {
public:
    Workspace() : dir_("tavix_driver_bench_") {
        ok_ = dir_.ok() && write(kSmallLines) && write(kLargeLines);
    }
    bool ok() const { return ok_; }
    const std::string& dir() const { return dir_.path(); }
    std::string log() const { return dir_.log(); }

private:
    bool write(std::size_t lines) const {
        std::FILE* out = std::fopen((dir() + "/" + stem(lines) + ".asm").c_str(), "wb");
        if (out == nullptr) return false;
        const bool written = tavix::bench::writeAssemblableSource(out, lines);
        return std::fclose(out) == 0 && written;
    }

    tavix::bench::WorkDir dir_;
    bool ok_ = false;
};

enum Step { DRIVER, PREPROCESS, ASSEMBLE, STEP_COUNT };

ChildRun runStep(Step step, std::size_t lines, const Workspace& ws) {
    const std::string bin = TAVIX_BIN_DIR;
    const std::string name = stem(lines);
    switch (step) {
    case DRIVER:
        return runChild({bin + "/tavix", name + ".asm"}, ws.dir(), {{"TAVIX_HOME", bin + "/.."}});
    case PREPROCESS:
        return runChild({bin + "/tavixpp", "-i", name + ".asm", "-o", name + ".asmi"}, ws.dir(), {});
    default:
        return runChild({bin + "/tavixa", "-i", name + ".asmi", "-o", name + ".asmo"}, ws.dir(), {});
    }
}

void BM_DriverPlainSource(benchmark::State& state) {
    static const Workspace ws;
    if (!ws.ok()) {
        state.SkipWithError("cannot write the generated sources");
        return;
    }
    // Setup: the driver must go through on both sizes (which also leaves the .asmi files the
    // assembler runs alone read, and brings programs and sources into the cache).
    for (std::size_t lines : {kSmallLines, kLargeLines}) {
        if (!runStep(DRIVER, lines, ws).ok) {
            state.SkipWithError(("tavix failed on the generated source: " + ws.log().substr(0, 2000)).c_str());
            return;
        }
    }
    // Marginal seconds (large run minus small run) of each step, summed over the iterations.
    double margin[STEP_COUNT] = {};
    for (auto _ : state) {
        double iteration = 0;
        for (int step = DRIVER; step < STEP_COUNT; ++step) {
            const ChildRun small = runStep(static_cast<Step>(step), kSmallLines, ws);
            const ChildRun large = runStep(static_cast<Step>(step), kLargeLines, ws);
            if (!small.ok || !large.ok) {
                state.SkipWithError(("a run failed: " + ws.log().substr(0, 2000)).c_str());
                return;
            }
            margin[step] += large.seconds - small.seconds;
            if (step == DRIVER) iteration = small.seconds + large.seconds;
        }
        state.SetIterationTime(iteration);
    }
    const double extraLines = static_cast<double>(kLargeLines - kSmallLines) * static_cast<double>(state.iterations());
    state.counters["lines_per_sec_margin"] = margin[DRIVER] > 0 ? extraLines / margin[DRIVER] : 0;
    state.counters["preprocess_lines_per_sec_margin"] = margin[PREPROCESS] > 0 ? extraLines / margin[PREPROCESS] : 0;
    state.counters["assemble_lines_per_sec_margin"] = margin[ASSEMBLE] > 0 ? extraLines / margin[ASSEMBLE] : 0;
    if (margin[DRIVER] > 0) {
        state.counters["preprocess_share"] = margin[PREPROCESS] / margin[DRIVER];
        state.counters["assemble_share"] = margin[ASSEMBLE] / margin[DRIVER];
        state.counters["driver_share"] = (margin[DRIVER] - margin[PREPROCESS] - margin[ASSEMBLE]) / margin[DRIVER];
    }
}

// The time of one iteration is the driver's two runs (the stages run alone come on top).
BENCHMARK(BM_DriverPlainSource)
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime()
    ->Iterations(1)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true);

} // namespace

BENCHMARK_MAIN();
