// Programs assembled by tavixa and run through TAVIX_VM_ENTRY (vm_runner):
// operation exceptions, the instruction trace and log.conf, tracing and watches
// switched by the program, native calls with a nested entry run, the
// instruction count across nested runs and EX.
#include <gtest/gtest.h>

#include <cctype>
#include <cstdio>
#include <filesystem>
#include <regex>
#include <string>
#include <vector>

#include "support/TempDir.h"
#include "support/VmRunnerRun.h"

namespace tavix::test {
namespace {

bool contains(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

// The decimal number that stands right before the first `rest` in `text`; -1 when none.
long numberBefore(const std::string& text, const std::string& rest) {
    const std::size_t at = text.find(rest);
    if (at == std::string::npos) return -1;
    std::size_t start = at;
    while (start > 0 && std::isdigit(static_cast<unsigned char>(text[start - 1]))) --start;
    return start == at ? -1 : std::stol(text.substr(start, at - start));
}

// Object files of the fixtures, assembled by tavixa at build time into one directory.
class Programs {
public:
    explicit Programs(const std::vector<std::string>& names) {
        for (const std::string& name : names)
            EXPECT_TRUE(std::filesystem::exists(dir / (name + ".asmo"))) << name << ": rebuild vm_interp_tests";
    }

    // vm_runner with STEPLIB naming the objects and the native library; no
    // logging unless `env` says otherwise.
    RunResult run(const std::vector<std::string>& args,
                  const std::map<std::string, std::optional<std::string>>& env = {}) const {
        return runVmRunner(dir.string() + ":" + VM_INTERP_NATIVE_DIR, args, env);
    }

    const std::filesystem::path dir = VM_INTERP_OBJECT_DIR;
};

TEST(InterpreterRun, UndispatchedOpcodeInAProgram) {
    const Programs programs({"OPSSM", "OPB2", "ZEROS"});
    const struct {
        const char* program;
        const char* opcode;
        const char* count;
        const char* offset; // of the instruction within the program, in hexadecimal
    } cases[] = {{"OPSSM", "80", "1", "0"}, {"OPB2", "B2", "3", "4"}, {"ZEROS", "0", "3", "8"}};
    for (const auto& c : cases) {
        const RunResult r = programs.run({c.program});
        EXPECT_EQ(r.status, 0xC1) << r.out;
        EXPECT_TRUE(std::regex_search(
            r.out, std::regex(std::string("TAVIX: ABEND=S0C1 program check X'01': OPERATION EXCEPTION: OPCODE X'") +
                              c.opcode + "' NOT SUPPORTED, at X'[0-9A-F]{8}' \\(" + c.program + "\\+X'" + c.offset +
                              "'\\)\nEXECUTED INSTRUCTION COUNT = \\[" + c.count +
                              "\\]\n\\d\\d\\.\\d\\d\\.\\d\\d IEF450I - ABEND=S0C1\n")))
            << r.out;
        EXPECT_FALSE(contains(r.out, "RC=")) << "nothing returns to the caller";
    }
}

TEST(InterpreterRun, WildBranchNamesTargetAndBranch) {
    const Programs programs({"WILD"});
    // WILD branches (BR at offset 8) to its parameter: low storage holds no
    // system routine there; above the stubs the zeros are executed.
    const struct {
        const char* target;
        std::string message;
    } cases[] = {
        {"00000000", "system program not found in given location = [0]: TARGET X'00000000' (IN NO PROGRAM)"},
        {"00000001", "system program not found in given location = [1]: TARGET X'00000001' (IN NO PROGRAM)"},
        {"00001000", "system program not found in given location = [4096]: TARGET X'00001000' (IN NO PROGRAM)"},
        {"00100000", "OPERATION EXCEPTION: OPCODE X'0' NOT SUPPORTED, at X'00100000' (IN NO PROGRAM)\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.target);
        const RunResult r = programs.run({"WILD", "--param-hex", c.target});
        EXPECT_EQ(r.status, contains(c.message, "system program") ? 255 : 0xC1) << r.out;
        EXPECT_TRUE(contains(r.out, c.message)) << r.out;
        if (contains(c.message, "system program")) {
            EXPECT_TRUE(std::regex_search(r.out, std::regex(", BRANCH AT X'[0-9A-F]{8}' \\(WILD\\+X'8'\\)\n")))
                << r.out;
        }
    }
}

// The trace of TRACE at load address `e`, from instruction `first` on; with
// the count prefix at level 4 and above.
std::string expectedTrace(long e, int first, bool countPrefix) {
    const std::string loop = std::to_string(e + 6);
    const struct {
        long offset;
        const char* text;
        bool labelled;
    } lines[] = {
        {0, "LR      12,15", false},  {2, "LA      4,2(0,0)", false}, {6, "BCT     4,6(0,12)", true},
        {6, "BCT     4,6(0,12)", true}, {10, "LA      15,7(0,0)", false}, {14, "BCR     15,14", false},
    };
    std::string out;
    for (int i = first; i <= 6; ++i) {
        const auto& l = lines[i - 1];
        if (l.labelled) out += loop + "  ==>  (TRACE)LOOP\n";
        if (countPrefix) {
            char prefix[16];
            std::snprintf(prefix, sizeof prefix, "[%08d] ", i);
            out += prefix;
        }
        out += std::to_string(e + l.offset) + "  ==>  " + l.text + "\n";
    }
    return out;
}

// Load address of TRACE from its first traced instruction.
long traceAddress(const std::string& out) { return numberBefore(out, "  ==>  LR      12,15\n"); }

TEST(InterpreterRun, TavixLogYesTracesEveryInstructionWithItsCount) {
    const Programs programs({"TRACE"});
    const RunResult r = programs.run({"TRACE"}, {{"TAVIX_LOG", "YES"}});
    ASSERT_EQ(r.status, 7) << r.out << r.err;
    EXPECT_TRUE(contains(r.out, "RC=7\n")) << r.out;
    const long e = traceAddress(r.out);
    ASSERT_GT(e, 0) << r.out;
    EXPECT_TRUE(contains(r.out, expectedTrace(e, 1, true))) << r.out;
}

TEST(InterpreterRun, LogConfSectionsAndStartAfter) {
    const Programs programs({"TRACE"});
    const struct {
        const char* what;
        const char* conf;
        std::vector<std::string> args;
        int firstTraced;   // 0: nothing traced
        bool countPrefix;
        int tracedRuns;    // the traced run: 1 the first, 2 the second (after TAVIX_VM_CLEAR)
    } cases[] = {
        {"BATCH level 3 from the start", R"({"BATCH": {"TAVIX_LOG_LEVEL": 3, "TAVIX_LOG_AFTER": 1}})", {"TRACE"}, 1,
         false, 1},
        {"BATCH start-after 3: from the second instruction",
         R"({"BATCH": {"TAVIX_LOG_LEVEL": 3, "TAVIX_LOG_AFTER": 3}})", {"TRACE"}, 2, false, 1},
        {"level 4 adds the count", R"({"BATCH": {"TAVIX_LOG_LEVEL": 4, "TAVIX_LOG_AFTER": 5}})", {"TRACE"}, 4, true,
         1},
        {"start-after 0 switches logging off", R"({"BATCH": {"TAVIX_LOG_LEVEL": 5, "TAVIX_LOG_AFTER": 0}})",
         {"TRACE"}, 0, false, 1},
        {"after TAVIX_VM_CLEAR the ONLINE section applies",
         R"({"BATCH": {"TAVIX_LOG_LEVEL": 0}, "ONLINE": {"TAVIX_LOG_LEVEL": 3, "TAVIX_LOG_AFTER": 1}})",
         {"TRACE", "--runs", "2", "--clear"}, 1, false, 2},
    };
    for (const auto& c : cases) {
        TempDir home;
        home.write("config/log.conf", c.conf);
        const RunResult r = programs.run(c.args, {{"TAVIX_HOME", home.path().string()}});
        ASSERT_EQ(r.status, 7) << c.what << "\n" << r.out << r.err;
        if (c.firstTraced == 0) {
            EXPECT_FALSE(contains(r.out, "==>")) << c.what << "\n" << r.out;
            continue;
        }
        // The traced run: before the first RC line, or after it for the second run.
        const std::size_t firstRc = r.out.find("RC=7\n");
        ASSERT_NE(firstRc, std::string::npos) << r.out;
        const std::string traced = c.tracedRuns == 1 ? r.out.substr(0, firstRc) : r.out.substr(firstRc);
        if (c.tracedRuns == 2) {
            EXPECT_FALSE(contains(r.out.substr(0, firstRc), "==>")) << c.what << "\n" << r.out;
        }
        // The load address from the BCR line, the last of every such trace.
        const long bcr = numberBefore(traced, "  ==>  BCR     15,14\n");
        ASSERT_GT(bcr, 0) << c.what << "\n" << r.out;
        const long e = bcr - 14;
        EXPECT_TRUE(contains(traced, expectedTrace(e, c.firstTraced, c.countPrefix))) << c.what << "\n" << r.out;
        if (c.firstTraced > 1) {
            EXPECT_FALSE(contains(traced, expectedTrace(e, c.firstTraced - 1, c.countPrefix))) << c.what;
        }
        EXPECT_EQ(contains(traced, "[0000"), c.countPrefix) << c.what << "\n" << r.out;
    }
}

// The program switches tracing on and off and adds a register watch while it
// runs: each takes effect from the next instruction on.
TEST(InterpreterRun, TracingAndWatchesSwitchedByTheProgramActFromTheNextInstruction) {
    const Programs programs({"LOGSW"});
    const RunResult r = programs.run({"LOGSW"});
    ASSERT_EQ(r.status, 0) << r.out << r.err;
    const long e = numberBefore(r.out, "  ==>  LA      5,2(0,0)\n") - 8;
    ASSERT_GT(e, 0) << r.out;
    const std::string expected = "TAVIX: TVXDBGREG[203], SET TAVIX_LOG_LEVEL[3]\n" + std::to_string(e + 8) +
                                 "  ==>  LA      5,2(0,0)\n" + std::to_string(e + 12) +
                                 "  ==>  DBGREG  200\n"
                                 "TAVIX: TVXDBGREG[200], SET TAVIX_LOG_LEVEL[0]\n"
                                 "TAVIX: TVXDBGREG[105], ADD WATCH REGISTER [5]\n"
                                 "TAVIX: WATCHING REGISTER = R5\n"
                                 "REG = [5]\nOLD=[0x0000000000000000]\nNEW=[0x0000000000000003]\n"
                                 "REG = [5]\nOLD=[0x0000000000000003]\nNEW=[0x0000000000000004]\n";
    EXPECT_TRUE(contains(r.out, expected)) << r.out;
    const std::string first = std::to_string(e + 8) + "  ==>", last = std::to_string(e + 12) + "  ==>";
    EXPECT_EQ(r.out.find("==>"), r.out.find(first) + first.size() - 3) << "nothing traced before: " << r.out;
    EXPECT_EQ(r.out.rfind("==>"), r.out.find(last) + last.size() - 3) << "nothing traced after: " << r.out;
}

TEST(InterpreterRun, NativeProgramRunsNestedAndReturnsAfterTheBranch) {
    const Programs programs({"CALLER", "INNER"});
    const RunResult r = programs.run({"CALLER", "--param-len", "16"});
    ASSERT_EQ(r.status, 3) << r.out << r.err;
    // Bytes 0-3: the native result 1000 + 5; 4-7: register 9 kept (77);
    // 8-11: INNER doubled 21; 12-15: INNER's return code.
    EXPECT_TRUE(contains(r.out, "RC=3\nP0=000003ED0000004D0000002A00000005\n")) << r.out;
}

TEST(InterpreterRun, CountCoversNestedRunsAndExecutedTargets) {
    const Programs programs({"CALLCNT", "INNER"});
    const RunResult r = programs.run({"CALLCNT", "--param-len", "16"});
    EXPECT_EQ(r.status, 0xC1) << r.out;
    // CALLCNT's LR, L, BALR; INNER's seven, run nested from NATIVE1; EX and its
    // LA; the undispatched opcode.
    EXPECT_TRUE(contains(r.out, "OPCODE X'80' NOT SUPPORTED, at X'")) << r.out;
    EXPECT_TRUE(contains(r.out, "(CALLCNT+X'C')\nEXECUTED INSTRUCTION COUNT = [13]\n")) << r.out;
}

TEST(InterpreterRun, NativeParameterOutsideStorageIsRefused) {
    const Programs programs({"BADPARM"});
    const RunResult r = programs.run({"BADPARM"});
    EXPECT_EQ(r.status, 0xC4);
    EXPECT_TRUE(contains(r.out, "TAVIX: TRYING TO ACCESS PROTECTED ADDRESS = [2147483392]")) << r.out;
    EXPECT_FALSE(contains(r.out, "RC=")) << r.out;
}

} // namespace
} // namespace tavix::test
