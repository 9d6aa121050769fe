// The decimal instructions in the virtual machine.
//
// packed_decimal_insn: a loop of fourteen instructions, thirteen of them
// decimal (AP, SP, ZAP, CP on 8-byte and 16-byte operands, MP, DP, SRP left
// and right) and BCT, run through TAVIX_VM_ENTRY for about 1.4 * 10^7
// simulated instructions per call; reports simulated instructions per second
// with logging off (insn_per_sec).
//
// The program is assembled by bin/tavixa into a temporary directory that
// STEPLIB names.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "VmBenchSupport.h"

namespace {


constexpr long kIterations = 1000000; // fourteen instructions each

std::string decimalSource() {
    return tavix::bench::statements({
        {"DECB", "CSECT", ""},
        {"", "USING", "DECB,12"},
        {"", "LR", "12,15"},
        {"", "L", "4,COUNT"},
        {"", "ZAP", "ACC(8),ZERO(1)"},
        {"", "ZAP", "DOWN(8),ZERO(1)"},
        {"", "ZAP", "BIG(16),ZERO(1)"},
        {"", "ZAP", "BIG2(16),ZERO(1)"},
        {"LOOP", "AP", "ACC(8),ONE(2)"},
        {"", "SP", "DOWN(8),ONE(2)"},
        {"", "ZAP", "TMP(8),ACC(8)"},
        {"", "CP", "TMP(8),DOWN(8)"},
        {"", "AP", "BIG(16),BIGINC(16)"},
        {"", "SP", "BIG2(16),BIGINC(16)"},
        {"", "CP", "BIG(16),BIG2(16)"},
        {"", "ZAP", "PROD(10),ACC(8)"},
        {"", "MP", "PROD(10),SEVEN(2)"},
        {"", "DP", "PROD(10),THREE(2)"},
        {"", "SRP", "TMP(8),3,0"},
        {"", "SRP", "TMP(8),64-2,5"},
        {"", "AP", "TMP(8),DOWN(8)"},
        {"", "BCT", "4,LOOP"},
        {"", "LA", "15,0"},
        {"", "BR", "14"},
        {"COUNT", "DC", "F'" + std::to_string(kIterations) + "'"},
        {"ZERO", "DC", "P'0'"},
        {"ONE", "DC", "PL2'1'"},
        {"SEVEN", "DC", "PL2'7'"},
        {"THREE", "DC", "PL2'3'"},
        {"BIGINC", "DC", "PL16'123456789012345678901'"},
        {"ACC", "DS", "PL8"},
        {"DOWN", "DS", "PL8"},
        {"TMP", "DS", "PL8"},
        {"BIG", "DS", "PL16"},
        {"BIG2", "DS", "PL16"},
        {"PROD", "DS", "PL10"},
        {"", "END", ""},
    });
}

void BM_packed_decimal_insn(benchmark::State& state) {
    tavix::bench::assemblePrograms("packed_decimal_bench", {{"DECB", decimalSource()}});
    tavix::bench::measureEntryRuns(state, "DECB");
}
BENCHMARK(BM_packed_decimal_insn)->Unit(benchmark::kMillisecond)->MinTime(2.0);

} // namespace

int main(int argc, char** argv) { return tavix::bench::runBenchmarks(argc, argv); }
