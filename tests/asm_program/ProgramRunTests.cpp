// Sources assembled by tavixa and run in the virtual machine (vm_runner).
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "AssemblerRun.h"

namespace tavix::test {
namespace {

// vm_runner PROGRAM ENTRY with the directory as STEPLIB and no logging.
RunResult runInVm(const TempDir& dir, const std::string& program, const std::string& entry) {
    RunOptions options;
    options.env = {{"STEPLIB", dir.path().string()}, {"TAVIX_LOG", std::nullopt}, {"TAVIX_HOME", std::nullopt}};
    options.timeoutSeconds = 60;
    return runProgram(builtProgram("vm_runner"), {program, entry}, options);
}

// A control section after one of odd length starts on a doubleword, so the V-constant
// that names it points at its first instruction.
TEST(TavixaProgramRun, ControlSectionAfterAnOddOneIsCalledThroughItsVConstant) {
    TempDir dir;
    const Assembly a = assemble(dir, "TWOSECT", readFile(fixture("asm_program/TWOSECT.asmi")));
    ASSERT_EQ(a.run.status, 0) << a.run.out << a.run.err;
    const RunResult run = runInVm(dir, "TWOSECT", "MAIN");
    EXPECT_EQ(run.status, 42) << run.out << run.err;
    EXPECT_NE(run.out.find("RC=42\n"), std::string::npos) << run.out << run.err;
}

std::string hexOf(const std::vector<uint8_t>& bytes) {
    static const char digits[] = "0123456789abcdef";
    std::string text;
    for (const uint8_t byte : bytes) {
        text += digits[byte >> 4];
        text += digits[byte & 0xF];
    }
    return text;
}

// Duplication factors and a length modifier written with the location counter pad LINE to
// 12 bytes, TAIL to LINE+16 and the record REC to 20 bytes; RULE's factor is an EQU
// defined after it. The program checks the padded data and returns 42.
TEST(TavixaProgramRun, RecordsPaddedWithTheLocationCounterHoldTheirLengthsAndBytes) {
    TempDir dir;
    const Assembly a = assemble(dir, "PADREC", readFile(fixture("asm_program/PADREC.asmi")));
    ASSERT_EQ(a.run.status, 0) << a.run.out << a.run.err;
    EXPECT_EQ(a.run.out.find(": -"), std::string::npos) << a.run.out;
    // The instructions, as s390x-linux-gnu-as encodes them with USING PADREC,15 written out.
    const std::string code = "41100001d50bf064f08b4770f05c411000024120f0704130f0641b234920f0604770f05c"
                             "411000034120f0884130f0741b234920f0624770f05c41100004d503f070f0974770f05c"
                             "41100005d502f088f09b4770f05c41f0002a07fe18f107fe";
    const std::string data = std::string("000c0014") +        // TWELVE, TWENTY at 96
                             "48454c4c4f" + "2d2d2d2d2d2d2d" + // LINE at 100: HELLO and 7 dashes
                             "41422020" +                      // TAIL at 112: CL4'AB'
                             "4b31" + std::string(36, '0') +  // REC at 116: K1, 18 bytes reserved
                             "3d3d3d" +                        // RULE at 136: 3C'='
                             "48454c4c4f2d2d2d2d2d2d2d414220203d3d3d"; // WANTLINE, WANTTAIL, WANTRULE
    EXPECT_EQ(hexOf(a.asmo.image), code + data);

    const RunResult run = runInVm(dir, "PADREC", "PADREC");
    EXPECT_NE(run.out.find("RC=42\n"), std::string::npos) << run.out << run.err;
}

} // namespace
} // namespace tavix::test
