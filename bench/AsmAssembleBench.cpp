// End-to-end throughput and memory of the assembler: the tavixa program assembles a
// generated program of 200,000 statements from its .asmi file to its .asmo file.
#include "bench/ProgramBench.h"

namespace {

const tavix::bench::ProgramBenchSpec kSpec{"tavixa", "PGM.asmi", "PGM.asmo", "tavixa: assembly success",
                                           "stmts_per_sec", "peak_rss_bytes_per_stmt", 200000};

void BM_AsmAssemble(benchmark::State& state) { tavix::bench::runProgramBench(state, kSpec); }

BENCHMARK(BM_AsmAssemble)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(5.0);

} // namespace

BENCHMARK_MAIN();
