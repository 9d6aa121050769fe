// The virtual machine on a mix of instructions like a batch program's.
//
// vm_mixed_insn: a loop of 40 instructions, 22 fixed-point and branch (L, A,
// S, AR, SR, LR, LA, C, CR, LTR, AH, SH, ST, BC, BCT), 12 storage-to-storage
// (MVC, CLC, XC, OC, NC, TR) and 6 decimal (PACK, AP, ZAP, CP, UNPK, CVD), run
// through TAVIX_VM_ENTRY for 10^8 simulated instructions per call; reports
// simulated instructions per second with logging off (insn_per_sec).
// vm_batch_insn: the same on a loop of eleven like a record loop of a batch
// program (L, A, ST, MVC, CLC, AP, IC, STC, SLL, N, BCT).
//
// The programs are assembled by bin/tavixa into a temporary directory that
// STEPLIB names.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <string>

#include "VmBenchSupport.h"

namespace {

using tavix::bench::statement;

constexpr long kIterations = 2500000; // forty instructions each

// A 256-byte translate table that maps every byte to itself.
std::string identityTable() {
    std::string text;
    for (int row = 0; row < 16; ++row) {
        std::string digits;
        for (int k = 0; k < 16; ++k) {
            char hex[3];
            std::snprintf(hex, sizeof hex, "%02X", row * 16 + k);
            digits += hex;
        }
        text += statement(row == 0 ? "TRTAB" : "", "DC", "XL16'" + digits + "'");
    }
    return text;
}

std::string mixedSource() {
    // Every branch goes to the next statement, taken or not, so each pass
    // runs all forty instructions.
    return tavix::bench::statements({
               {"MIXB", "CSECT", ""},
               {"", "USING", "MIXB,12"},
               {"", "LR", "12,15"},
               {"", "L", "4,COUNT"},
               {"", "LA", "2,0"},
               {"", "LA", "3,1"},
               {"", "ZAP", "ACC(8),ZERO(1)"},
               {"LOOP", "L", "5,FW1"},
               {"", "A", "5,FW2"},
               {"", "MVC", "RECB(20),RECA"},
               {"", "S", "5,FW3"},
               {"", "CLC", "KEY1(4),KEY2"},
               {"", "BC", "8,SKIP1"},
               {"SKIP1", "AR", "2,3"},
               {"", "LR", "6,2"},
               {"", "PACK", "PK1(5),ZONED(8)"},
               {"", "LA", "7,8(0,6)"},
               {"", "XC", "WORK(8),WORK"},
               {"", "C", "5,FW2"},
               {"", "BC", "4,SKIP2"},
               {"SKIP2", "ST", "5,FW4"},
               {"", "AP", "ACC(8),PK1(5)"},
               {"", "TR", "RECB(20),TRTAB"},
               {"", "L", "9,FW4"},
               {"", "SR", "9,3"},
               {"", "MVC", "OUT(10),RECB+10"},
               {"", "LTR", "9,9"},
               {"", "BC", "8,SKIP3"},
               {"SKIP3", "ST", "9,FW5"},
               {"", "ZAP", "TMP(8),ACC(8)"},
               {"", "OC", "WORK(8),RECA"},
               {"", "CR", "5,9"},
               {"", "BC", "2,SKIP4"},
               {"SKIP4", "CP", "TMP(8),LIMIT(8)"},
               {"", "NC", "WORK(8),MASK"},
               {"", "AH", "5,HW1"},
               {"", "MVC", "SAVE(8),WORK"},
               {"", "SH", "5,HW1"},
               {"", "UNPK", "OUTZ(15),TMP(8)"},
               {"", "CLC", "SAVE(8),WORK"},
               {"", "LA", "8,RECA"},
               {"", "MVC", "RECA(20),0(8)"},
               {"", "CVD", "5,DWORK"},
               {"", "XC", "SAVE(8),SAVE"},
               {"", "CLC", "RECA(20),RECB"},
               {"", "AR", "2,3"},
               {"", "BCT", "4,LOOP"},
               {"", "LA", "15,0"},
               {"", "BR", "14"},
               {"COUNT", "DC", "F'" + std::to_string(kIterations) + "'"},
               {"FW1", "DC", "F'1000'"},
               {"FW2", "DC", "F'250'"},
               {"FW3", "DC", "F'125'"},
               {"FW4", "DS", "F"},
               {"FW5", "DS", "F"},
               {"HW1", "DC", "H'3'"},
               {"RECA", "DC", "CL20'ABCDEFGHIJKLMNOPQRST'"},
               {"RECB", "DS", "CL20"},
               {"OUT", "DS", "CL10"},
               {"KEY1", "DC", "CL4'K001'"},
               {"KEY2", "DC", "CL4'K002'"},
               {"WORK", "DS", "XL8"},
               {"SAVE", "DS", "XL8"},
               {"MASK", "DC", "XL8'F0F0F0F0F0F0F0F0'"},
               {"ZONED", "DC", "XL8'30303030313233C4'"},
               {"PK1", "DS", "XL5"},
               {"ACC", "DS", "XL8"},
               {"TMP", "DS", "XL8"},
               {"LIMIT", "DC", "XL8'999999999999999C'"},
               {"ZERO", "DC", "XL1'0C'"},
               {"OUTZ", "DS", "CL15"},
               {"DWORK", "DS", "D"},
           }) +
           identityTable() + statement("", "END", "");
}

constexpr long kBatchIterations = 9090909; // eleven instructions each

std::string batchSource() {
    return tavix::bench::statements({
        {"BATCHB", "CSECT", ""},
        {"", "USING", "BATCHB,12"},
        {"", "LR", "12,15"},
        {"", "L", "4,COUNT"},
        {"", "ZAP", "ACC(8),ZERO(1)"},
        {"LOOP", "L", "5,FW1"},
        {"", "A", "5,FW2"},
        {"", "ST", "5,FW3"},
        {"", "MVC", "RECB(20),RECA"},
        {"", "CLC", "KEY1(4),KEY2"},
        {"", "AP", "ACC(8),ONE(1)"},
        {"", "IC", "7,BYTE"},
        {"", "STC", "7,OUTB"},
        {"", "SLL", "7,1"},
        {"", "N", "5,MASKW"},
        {"", "BCT", "4,LOOP"},
        {"", "LA", "15,0"},
        {"", "BR", "14"},
        {"COUNT", "DC", "F'" + std::to_string(kBatchIterations) + "'"},
        {"FW1", "DC", "F'1000'"},
        {"FW2", "DC", "F'250'"},
        {"FW3", "DS", "F"},
        {"MASKW", "DC", "X'00FF00FF'"},
        {"RECA", "DC", "CL20'ABCDEFGHIJKLMNOPQRST'"},
        {"RECB", "DS", "CL20"},
        {"KEY1", "DC", "CL4'K001'"},
        {"KEY2", "DC", "CL4'K002'"},
        {"ACC", "DS", "PL8"},
        {"ONE", "DC", "P'1'"},
        {"ZERO", "DC", "P'0'"},
        {"BYTE", "DC", "X'5A'"},
        {"OUTB", "DS", "X"},
        {"", "END", ""},
    });
}

void programs() { tavix::bench::assemblePrograms("vm_mixed_bench", {{"MIXB", mixedSource()}, {"BATCHB", batchSource()}}); }

void BM_vm_mixed_insn(benchmark::State& state) {
    programs();
    tavix::bench::measureEntryRuns(state, "MIXB");
}
BENCHMARK(BM_vm_mixed_insn)->Unit(benchmark::kMillisecond)->MinTime(2.0);

void BM_vm_batch_insn(benchmark::State& state) {
    programs();
    tavix::bench::measureEntryRuns(state, "BATCHB");
}
BENCHMARK(BM_vm_batch_insn)->Unit(benchmark::kMillisecond)->MinTime(2.0);

} // namespace

int main(int argc, char** argv) { return tavix::bench::runBenchmarks(argc, argv); }
