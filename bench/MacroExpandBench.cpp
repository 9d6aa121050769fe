// Macro expansion throughput and memory of the preprocessor: the tavixpp
// program expands 10,000 calls of one macro whose body loops with SETA and
// AIF and generates 20 statements per call (200,000 generated lines); and
// one call of a macro that calls itself twice per level, 15 levels deep
// (32,768 generated lines from 65,535 expansions).
#include <cstdio>

#include "bench/ProgramBench.h"

namespace {

constexpr std::size_t kCalls = 10000;
constexpr std::size_t kLinesPerCall = 20;

// One card: name in column 1, operation in column 10, operands in column 16.
bool card(std::FILE* out, const char* name, const char* operation, const char* operands) {
    return std::fprintf(out, "%-8s %-5s %s\n", name, operation, operands) > 0;
}

bool writeMacroSource(std::FILE* out, std::size_t calls) {
    bool ok = card(out, "", "MACRO", "") && card(out, "&L", "GEN20", "&BASE,&N=20") &&
              card(out, "", "LCLA", "&I") && card(out, "&I", "SETA", "0") &&
              card(out, ".LOOP", "ANOP", "") && card(out, "&I", "SETA", "&I+1") &&
              card(out, "", "LA", "1,&BASE+&I.(2)") && card(out, "", "AIF", "(&I LT &N).LOOP") &&
              card(out, "", "MEND", "") && card(out, "PGM", "CSECT", "");
    for (std::size_t i = 0; ok && i < calls; ++i) {
        char operand[16];
        std::snprintf(operand, sizeof operand, "%zu", i % 4000);
        ok = card(out, "", "GEN20", operand);
    }
    return ok && card(out, "", "BR", "14") && card(out, "", "END", "");
}

const tavix::bench::ProgramBenchSpec kSpec{"tavixpp",         "MAC.asm",         "MAC.asmi",
                                           "[TAVIXPP: SUCC(0)]", "generated_lines_per_sec",
                                           "peak_rss_bytes_per_line", kCalls, writeMacroSource,
                                           kLinesPerCall};

constexpr std::size_t kDoublingLevels = 15;

// TWO n calls TWO n-1 twice; TWO 0 generates one line: 2^n lines.
bool writeDoublingSource(std::FILE* out, std::size_t lines) {
    std::size_t levels = 0;
    while ((std::size_t{1} << levels) < lines)
        ++levels;
    char operand[16];
    std::snprintf(operand, sizeof operand, "%zu", levels);
    return card(out, "", "MACRO", "") && card(out, "", "TWO", "&N") && card(out, "", "AIF", "(&N EQ 0).LEAF") &&
           card(out, "&M", "SETA", "&N-1") && card(out, "", "TWO", "&M") && card(out, "", "TWO", "&M") &&
           card(out, "", "MEXIT", "") && card(out, ".LEAF", "ANOP", "") && card(out, "", "LA", "1,&N.(2)") &&
           card(out, "", "MEND", "") && card(out, "PGM", "CSECT", "") && card(out, "", "TWO", operand) &&
           card(out, "", "BR", "14") && card(out, "", "END", "");
}

const tavix::bench::ProgramBenchSpec kDoublingSpec{"tavixpp",
                                                   "TWO.asm",
                                                   "TWO.asmi",
                                                   "[TAVIXPP: SUCC(0)]",
                                                   "generated_lines_per_sec",
                                                   "peak_rss_bytes_per_line",
                                                   std::size_t{1} << kDoublingLevels,
                                                   writeDoublingSource};

void BM_MacroExpand(benchmark::State& state) { tavix::bench::runProgramBench(state, kSpec); }
void BM_MacroExpandDoubling(benchmark::State& state) { tavix::bench::runProgramBench(state, kDoublingSpec); }

BENCHMARK(BM_MacroExpand)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(5.0);
BENCHMARK(BM_MacroExpandDoubling)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(5.0);

} // namespace

BENCHMARK_MAIN();
