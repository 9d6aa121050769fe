// The source miner against the preprocessor on the same generated source:
// bin/tavix-vaded (preprocessing, parsing every line, the finished inventory)
// and bin/tavixpp (preprocessing alone) run in turn, file to file. Reports the
// miner's time over tavixpp's, measured in the same run (medians of the
// iterations), and the miner's peak resident size per line (wait4), beside
// the budget of 64 MiB + 2 KiB per line, with tavixpp's beside it. The
// arguments are the number of lines and the kind of source: 0 short
// statements of every operand form, 1 full cards (long expressions, remarks,
// comment lines, sequence numbers).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "ChildRun.h"

namespace {

using tavix::bench::ChildRun;
using tavix::bench::median;
using tavix::bench::runChild;

// Statements of every operand form the inventory breaks down: names,
// base-and-index operands, expressions, literals, attributes, data operands.
const char* const kStatements[] = {
    "A%-7zu LR    1,2\n",
    "         L     3,FIELD(4,12)\n",
    "         LA    5,L'FIELD+8(0,3)\n",
    "         MVC   FIELD(8),=C'TEXT'\n",
    "         AHI   6,X'10'+B'101'-7\n",
    "         SVC   13\n",
    "F%-7zu DC    2CL8'HELLO',A(F%zu)\n",
    "         B     *+4\n",
};

// Full cards: columns 1-71 and a sequence number in 73-80.
const char* const kCards[] = {
    "L%06zu  MVC   FIELD+1(7),FIELD+2          MOVE ALL BUT THE FIRST BYTE  %08zu\n",
    "*  A COMMENT LINE THAT GOES ON UNTIL THE END OF THE STATEMENT FIELD     %08zu\n",
    "         AHI   6,X'10'+B'101'-7+FIELD-FIELD+L'FIELD*2/3-4+5-6+7-8+9-1+2 %08zu\n",
    "         DC    C'ABCDEFGHIJKLMNOPQRSTUVWXYZ',3F'1',A(FIELD+4,FIELD-2)   %08zu\n",
};

template <std::size_t Count>
bool writeLines(std::FILE* out, const char* const (&forms)[Count], std::size_t lines)
{
    bool ok = true;
    for (std::size_t i = 1; i < lines && ok; ++i) {
        ok = std::fprintf(out, forms[i % Count], i, i) >= 0;
    }
    return ok;
}

bool writeSource(const std::string& path, std::size_t lines, bool cards)
{
    std::FILE* out = std::fopen(path.c_str(), "wb");
    if (out == nullptr) {
        return false;
    }
    const bool ok = std::fputs("FIELD    DS    CL8\n", out) >= 0 &&
                    (cards ? writeLines(out, kCards, lines) : writeLines(out, kStatements, lines));
    return std::fclose(out) == 0 && ok;
}

void BM_MinerAgainstPreprocessor(benchmark::State& state)
{
    const auto lines = static_cast<std::size_t>(state.range(0));
    const tavix::bench::WorkDir dir("tavix_vaded_bench_");
    if (!dir.ok() || !writeSource(dir.path() + "/PGM.asm", lines, state.range(1) == 1)) {
        state.SkipWithError("cannot write the generated source");
        return;
    }
    const std::string bin = TAVIX_BIN_DIR;
    const std::vector<std::string> miner = {bin + "/tavix-vaded", "-i", "PGM.asm", "-o", "PGM.xml"};
    const std::vector<std::string> preprocessor = {bin + "/tavixpp", "-i", "PGM.asm", "-o", "PGM.asmi"};
    // Setup: both must go through, which also brings the programs and the source into the cache.
    if (!runChild(miner, dir.path(), {}).ok || !runChild(preprocessor, dir.path(), {}).ok) {
        state.SkipWithError(("a program failed on the generated source: " + dir.log().substr(0, 2000)).c_str());
        return;
    }
    std::vector<double> minerSeconds;
    std::vector<double> preprocessorSeconds;
    long peakKiB = 0;
    long preprocessorPeakKiB = 0;
    for (auto _ : state) {
        const ChildRun mined = runChild(miner, dir.path(), {});
        const ChildRun preprocessed = runChild(preprocessor, dir.path(), {});
        if (!mined.ok || !preprocessed.ok) {
            state.SkipWithError(("a program failed in the timed loop: " + dir.log().substr(0, 2000)).c_str());
            return;
        }
        minerSeconds.push_back(mined.seconds);
        preprocessorSeconds.push_back(preprocessed.seconds);
        peakKiB = std::max(peakKiB, mined.maxRssKiB);
        preprocessorPeakKiB = std::max(preprocessorPeakKiB, preprocessed.maxRssKiB);
        state.SetIterationTime(mined.seconds);
    }
    const double minerMedian = median(minerSeconds);
    const double count = static_cast<double>(lines);
    state.counters["miner_over_tavixpp"] = minerMedian / median(preprocessorSeconds);
    state.counters["lines_per_sec"] = count / minerMedian;
    state.counters["peak_rss_MiB"] = static_cast<double>(peakKiB) / 1024.0;
    state.counters["peak_rss_bytes_per_line"] = static_cast<double>(peakKiB) * 1024.0 / count;
    state.counters["budget_MiB"] = 64.0 + 2.0 * count / 1024.0;
    state.counters["tavixpp_peak_rss_MiB"] = static_cast<double>(preprocessorPeakKiB) / 1024.0;
}

BENCHMARK(BM_MinerAgainstPreprocessor)
    ->Args({20000, 0})
    ->Args({20000, 1})
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime()
    ->Iterations(15);
BENCHMARK(BM_MinerAgainstPreprocessor)
    ->Args({100000, 0})
    ->Args({100000, 1})
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime()
    ->Iterations(3);
BENCHMARK(BM_MinerAgainstPreprocessor)
    ->Args({1000000, 0})
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime()
    ->Iterations(1);

} // namespace

BENCHMARK_MAIN();
