#pragma once
// Cases of the instruction tables: register 11 holds the data area's address,
// register 10 the sequence's, every case starts from the shared data area.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "support/PlacedRun.h"
#include "support/S390xReference.h"

namespace tavix::test {

// The data area every case starts from (64 bytes):
//   0: 80000001   4: FFFFFFFF   8: 01 02 03 04 05 06 07 08
//  16: 8000 7FFF  20: FF 7F 12 34  24: 00000000  28: 7FFFFFFF  32: 00000001
//  36 to 63: zeros
const std::vector<uint8_t>& sharedData();

class CaseBuilder {
public:
    CaseBuilder(std::string name, std::vector<Line> code, Amode mode = Amode::A64);
    CaseBuilder& reg(int n, uint64_t value);
    CaseBuilder& cc(int code);
    CaseBuilder& expect(Expected value);
    // Our machine holds `ours` where the reference differs.
    CaseBuilder& differs(Expected ours, std::string why);
    operator RefCase() const { return c_; }

private:
    RefCase c_;
};

// Trace texts: the instructions (hex) placed one after another at 0x200000 and
// run in a child at log level 3, register 5 addressing zeros at 0x200800; each
// must give a trace line "==>  ", its text, two blanks, then the operands.
struct TraceCase {
    const char* hex;
    const char* text; // the mnemonic text of the trace line
};
void expectTraceTexts(const std::vector<TraceCase>& insns);
// The trace lines of `insns` in the output of a run.
void expectTraceLines(const std::string& output, const std::vector<TraceCase>& insns);

// A program check no exit takes ends as ABEND <completion> ("S0C7"): the
// status is the code's low byte, and the output holds the line "TAVIX:
// ABEND=<completion> program check ..." with `text`, then the IEF450I line.
testing::AssertionResult endedByProgramCheck(int status, const std::string& output, const std::string& completion,
                                             const std::string& text);
// An access outside the storage, shown as `fault`: ABEND S0C4 after the line
// naming the address.
testing::AssertionResult refusedAccess(int status, const std::string& output, const std::string& fault);

// A run in a child at the end of storage: without `fault` it returns (status 0)
// and prints `marker`; with one it ends (ABEND S0C4) on the refused access
// shown as `fault` and prints no `marker`.
void expectReturnsOrRefused(const ChildResult& child, const char* fault, const std::string& marker);

// The reference harness over this process's TAVIX_VM_ENTRY.
const S390xReference& reference();

#define TAVIX_REQUIRE_REFERENCE()                                                                                      \
    if (!S390xReference::referenceAvailable())                                                                         \
    GTEST_SKIP() << "s390x-linux-gnu-as, s390x-linux-gnu-ld or qemu-s390x is missing"

} // namespace tavix::test
