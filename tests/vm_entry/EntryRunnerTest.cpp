// Entry runs end to end: fixtures assembled by tavixa, run through
// TAVIX_VM_ENTRY by vm_runner in a child process (fresh machine per run).
// Expected addresses are worked out by hand from the stack layout: the stack
// starts at 0xFFFFFF; a copy of n bytes takes n + 8; the list 4 per record;
// the save area 80.
#include <optional>
#include <regex>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "EntryFixtures.h"
#include "support/VmRunnerRun.h"

namespace tavix::test {
namespace {

RunResult runVm(const std::vector<std::string>& args, std::optional<std::string> libraryPath = std::nullopt,
                std::optional<std::string> log = std::nullopt) {
    return runVmRunner(assembledEntryFixtures().string(), args,
                       {{"LD_LIBRARY_PATH", std::move(libraryPath)}, {"TAVIX_LOG", std::move(log)}});
}

struct EntryCase {
    const char* name;
    std::vector<std::string> args;
    std::string out;
};

void runCases(const std::vector<EntryCase>& cases) {
    for (const EntryCase& c : cases) {
        SCOPED_TRACE(c.name);
        const RunResult r = runVm(c.args);
        EXPECT_EQ(r.status, runnerStatus(c.out)) << r.out << r.err;
        EXPECT_EQ(r.out, c.out);
    }
}

TEST(EntryRun, RegistersAtEntry) {
    runCases({
        {"no parameters: register 1 is 0", {"REGS", "RETR1"}, "RC=0\n"},
        {"no parameters: save area at 0xFFFFFF - 80", {"REGS", "RETR13"}, "RC=16777135\n"},
        {"one 10-byte buffer: list at 0xFFFFE9", {"REGS", "RETR1", "--param-len", "10"},
         "RC=16777193\nP0=00000000000000000000\n"},
        {"one 10-byte buffer: save area at 0xFFFF99", {"REGS", "RETR13", "--param-len", "10"},
         "RC=16777113\nP0=00000000000000000000\n"},
        {"the last list word carries the high bit (copy at 0xFFFFED)", {"REGS", "RETLIST", "--param-len", "10"},
         "RC=" + std::to_string(static_cast<int32_t>(0x80FFFFEDu)) + "\nP0=00000000000000000000\n"},
        {"register 15 above 32 bits: the low word, signed", {"REGS", "HIGHRC"}, "RC=-5\n"},
        {"the mode of the first run is the program's", {"AMODES", "LAMASK"}, "RC=2147483647\n"},
    });
}

TEST(EntryRun, ParametersAreCopiedBack) {
    runCases({
        // The first buffer lies inside the third, the second is unrelated: the
        // third's copy is placed first. Two runs: the stack is the same each time
        // (register 13 = 0xFFFF7F).
        {"three buffers, the first inside the third",
         {"MARK3", "--buffer-hex", "00000000000000000000000000000000", "--param-in", "0", "4", "4", "--param-hex",
          "BBBBBBBB", "--param-in", "0", "0", "16", "--runs", "2"},
         "RC=16777087\nP0=A1000000\nP1=A2BBBBBB\nP2=A3000000A10000000000000000000000\n"
         "RC=16777087\nP0=A1000000\nP1=A2BBBBBB\nP2=A3000000A10000000000000000000000\n"},
        {"one buffer given with lengths 4 and 8: one copy",
         {"LISTW", "--buffer-hex", "0000000000000000", "--param-in", "0", "0", "4", "--param-in", "0", "0", "8",
          "--param-len", "12"},
         "RC=0\nP0=EE000000\nP1=EE00000000000000\nP2=00FFFFEF00FFFFEF80FFFFDB\n"},
        {"a record 10 bytes into a 100-byte buffer shares its copy",
         {"LISTW", "--param-len", "100", "--param-in", "0", "10", "20", "--param-len", "12"},
         "RC=0\nP0=" + std::string(20, '0') + "EE" + std::string(178, '0') + "\nP1=EE" + std::string(38, '0') +
             "\nP2=00FFFF9300FFFF9D80FFFF7F\n"},
    });
}

TEST(EntryRun, ProgramsStayLoadedUntilClear) {
    runCases({
        {"three runs without clear", {"COUNT", "--runs", "3"}, "RC=1\nRC=2\nRC=3\n"},
        {"three runs with TAVIX_VM_CLEAR between", {"COUNT", "--runs", "3", "--clear"}, "RC=1\nRC=1\nRC=1\n"},
        {"the three-argument form runs the entry named like the program", {"COUNT", "COUNT"}, "RC=1\n"},
    });
}

TEST(EntryRun, ANativeProgramRunsANestedEntryOnItsParameter) {
    // OUTER's 8-byte copy at 0xFFFFEF, list 0xFFFFEB, save area 0xFFFF9B; NESTN
    // passes MARK3 three buffers inside that copy: one copy at 0xFFFF8B, list
    // 0xFFFF7F, save area 0xFFFF2F, which MARK3 returns. MARK3's marks reach
    // OUTER's copy and, after OUTER's run, the caller's buffer.
    for (int runs : {1, 2}) {
        const RunResult r =
            runVm({"OUTER", "--param-hex", "0000000000000000", "--runs", std::to_string(runs)}, VM_ENTRY_NATIVE_DIR);
        EXPECT_EQ(r.status, 0xFFFF2F & 0xFF) << r.out << r.err;
        std::string expected;
        for (int i = 0; i < runs; ++i) expected += "RC=16777007\nP0=A3000000A2000000\n";
        EXPECT_EQ(r.out, expected);
    }
}

TEST(EntryRun, NestingThroughANativeProgramIsBounded) {
    // DEEP with count C runs C + 1 entry runs, one inside the other, and returns C.
    const struct {
        const char* count;
        int status;
        std::string out;
    } cases[] = {
        {"000000FF", 255, "RC=255\nP0=00000000\n"},
        {"00000100", 255, "TAVIX: ENTRY RUNS NESTED MORE THAN 256 DEEP: ENTRY [DEEP] OF PROGRAM [DEEP]\n"},
        {"7FFFFFFF", 255, "TAVIX: ENTRY RUNS NESTED MORE THAN 256 DEEP: ENTRY [DEEP] OF PROGRAM [DEEP]\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.count);
        const RunResult r = runVm({"DEEP", "--param-hex", c.count}, VM_ENTRY_NATIVE_DIR);
        EXPECT_EQ(r.signal, 0) << r.out << r.err;
        EXPECT_EQ(r.status, c.status) << r.out << r.err;
        const bool endsAsExpected = r.out.size() >= c.out.size() && r.out.substr(r.out.size() - c.out.size()) == c.out;
        EXPECT_TRUE(endsAsExpected) << r.out;
    }
}

TEST(EntryRun, ParameterTraceAtLevel5) {
    const RunResult r = runVm({"MARK3", "--param-hex", "01", "--param-hex", "02", "--param-hex", "0304"},
                              std::nullopt, "YES");
    EXPECT_EQ(r.status, 0xFFFF87 & 0xFF) << r.err;
    const std::string hex = "0x[0-9a-f]+";
    const std::vector<std::string> lines = {
        "load param map\\[0\\] : Addr=\\[16777206\\], Ptr=\\[" + hex + "\\], Length=\\[1\\], Value=\\[0x01\\]",
        "load param map\\[2\\] : Addr=\\[16777187\\], Ptr=\\[" + hex + "\\], Length=\\[2\\], Value=\\[0x0304\\]",
        "store param map\\[2\\] : Addr=\\[16777187\\], Ptr=\\[" + hex + "\\], Length=\\[2\\], Value=\\[0xa304\\]",
        "store param map\\[0\\] : Addr=\\[16777206\\], Ptr=\\[" + hex + "\\], Length=\\[1\\], Value=\\[0xa1\\]",
        "message: Loader::storeParameters\\(\\)",
    };
    for (const std::string& line : lines)
        EXPECT_TRUE(std::regex_search(r.out, std::regex("(^|\\n)" + line + "\\n"))) << line << "\n" << r.out;
    EXPECT_NE(r.out.find("RC=16777095\nP0=A1\nP1=A2\nP2=A304\n"), std::string::npos) << r.out;
}

TEST(EntryRun, RegisterTextNumbersRegistersInDecimal) {
    std::string dump = "RC=0\nR0 = [0x0]\n";
    for (int n = 1; n <= 9; ++n) dump += "R" + std::to_string(n) + " = [0x0]\n";
    dump += "R10 = [0xffffffffffffffff]\nR11 = [0x0]\nR12 = [0x0]\nR13 = [0xffffaf]\nR14 = [0x2000]\nR15 = [0x0]\n";
    runCases({{"after a run", {"REGS", "DUMP", "--dump-reg"}, dump}});
}

TEST(EntryRun, FailuresEndTheProcessWithTheirMessage) {
    struct FatalCase {
        const char* name;
        std::vector<std::string> args;
        std::string out;
    };
    const std::vector<FatalCase> cases = {
        {"program found nowhere",
         {"NOSUCH"},
         "[WARNING] TAVIXE: CANNOT FIND LOADABLE PROGRAM. [NOSUCH.asmo] OR [NOSUCH_TAVIX_VM_EXIT.so]\n"
         "TAVIX: SEARCHED STEPLIB [" + assembledEntryFixtures().string() + "], LD_LIBRARY_PATH NOT SET\n"
         "[ASSERT] TAVIXE3001: EXTERNAL SYMBOL NOT FOUND. SYMBOL = NOSUCH\n"},
        {"null parameter buffer", {"REGS", "RETR1", "--param-null", "4"},
         "[ASSERT] TAVIXE3021: PARAMETER HAVE NULL VALUE.\n"},
        {"a parameter too long for the stack above the heap", {"REGS", "RETR1", "--param-len", "16770000"},
         "TAVIX: STACK CORRUPTED! HEAP AREA OVERFLOWED STACK AREA\n"},
    };
    for (const FatalCase& c : cases) {
        SCOPED_TRACE(c.name);
        const RunResult r = runVm(c.args);
        EXPECT_EQ(r.status, 255) << r.out << r.err;
        EXPECT_EQ(r.out, c.out);
    }
}

} // namespace
} // namespace tavix::test
