// End-to-end throughput and memory of the source miner: the tavix-vaded
// program preprocesses a generated source of 100,000 statements, parses
// every line and writes the finished inventory document.
#include <cstdio>

#include "bench/ProgramBench.h"

namespace {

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

bool writeMinerSource(std::FILE* out, std::size_t units)
{
    std::fputs("FIELD    DS    CL8\n", out);
    for (std::size_t i = 1; i < units; ++i) {
        const std::size_t kind = i % (sizeof(kStatements) / sizeof(kStatements[0]));
        if (std::fprintf(out, kStatements[kind], i, i) < 0) {
            return false;
        }
    }
    return std::ferror(out) == 0;
}

const tavix::bench::ProgramBenchSpec kSpec{"tavix-vaded",  "PGM.asm",        "PGM.xml",
                                           "[TAVIXPP: SUCC(0)]", "lines_per_sec", "peak_rss_bytes_per_line",
                                           100000,         writeMinerSource};

void BM_Mine(benchmark::State& state) { tavix::bench::runProgramBench(state, kSpec); }

BENCHMARK(BM_Mine)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(5.0);

} // namespace

BENCHMARK_MAIN();
