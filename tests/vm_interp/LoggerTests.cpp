// The logger: log.conf and TAVIX_LOG, the print condition, trace lines per
// format, label and count lines, watches, and the interpreter's slow path.
#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <limits>
#include <optional>
#include <string>

#include "Machine.h"
#include "support/TempDir.h"
#include "vm/InterruptHandler.h"
#include "vm/debug/DebugManager.h"

using namespace tavix::vm;

namespace tavix::test {
namespace {

// The largest uint64_t plays two parts in the table below. It is the start-after count that the
// running count cannot reach in practice, which a configured count of 0 or -5 turns into, and it
// is also what a configured level of -1 becomes when it is sign-extended to 64 bits.
constexpr uint64_t kNever = std::numeric_limits<uint64_t>::max();
// Compared for equality with the whole captured output, so the line has to appear exactly once and
// with nothing around it.
const char* const kFailed = "Failed to parse log.conf file\n";

// An empty optional removes the variable, which is a different state from setting it to an empty
// string. An existing value is overwritten, so a test does not depend on what the previous one
// left behind.
void setEnv(const char* name, const std::optional<std::string>& value) {
    if (value)
        setenv(name, value->c_str(), 1);
    else
        unsetenv(name);
}

// Sets the logger to `level` with logging from the first instruction, and
// leaves the environment as the machine saw it (no TAVIX_HOME, no TAVIX_LOG).
void configure(uint64_t level, uint64_t after = 1) {
    // The level goes through a real log.conf because the logger reads it while clearing. The
    // directory has to exist until clear() has returned. An `after` of 0 switches logging off
    // whatever the level is.
    TempDir home;
    home.write("config/log.conf", "{\"BATCH\": {\"TAVIX_LOG_LEVEL\": " + std::to_string(level) +
                                      ", \"TAVIX_LOG_AFTER\": " + std::to_string(after) + "}}");
    setEnv("TAVIX_HOME", home.path().string());
    // Swallows anything clear() prints. GoogleTest allows one stdout capture at a time, so
    // configure() must not be called while a test is still capturing.
    testing::internal::CaptureStdout();
    // The argument false selects the BATCH section, the one written above. Clearing also sets the
    // instruction count back to 0 and drops the watches, which is why the tests below use
    // configure(0) as their clean-up step.
    Logger::getInstance()->clear(false);
    testing::internal::GetCapturedStdout();
    unsetenv("TAVIX_HOME");
}

// One row of the configuration table: the environment and file to set up, then the level,
// start-after count and output expected from loadConfig.
struct ConfigCase {
    const char* what;
    std::optional<std::string> tavixLog;
    // When false, TAVIX_HOME is unset, and `conf` then has no effect.
    bool home;
    std::optional<std::string> conf; // log.conf text, none: no file
    bool online;
    // The test passes in 99, which no row expects back, so loadConfig has to assign a level even
    // when nothing is configured (0).
    uint64_t level;
    uint64_t after; // the start-after count before is 77
    bool failed;    // the "Failed to parse" line
};

// The rows show how the sources combine. TAVIX_LOG counts when it starts with upper-case YES and
// gives level 5; a level in log.conf then replaces it. The two settings are taken independently:
// with YES, a level of "3" as text and a start-after of 2, the level stays 5, the count becomes 2
// and the failure line is still printed. A missing or unusable section keeps the level from
// TAVIX_LOG and the caller's start-after count.
const ConfigCase kConfigCases[] = {
    {"nothing set", std::nullopt, false, std::nullopt, false, 0, 77, false},
    {"TAVIX_LOG=YES", "YES", false, std::nullopt, false, 5, 77, false},
    {"TAVIX_LOG=YESNO", "YESNO", false, std::nullopt, false, 5, 77, false},
    {"TAVIX_LOG=yes", "yes", false, std::nullopt, false, 0, 77, false},
    {"TAVIX_LOG=YE", "YE", false, std::nullopt, false, 0, 77, false},
    {"home without log.conf", "YES", true, std::nullopt, false, 5, 77, false},
    {"BATCH section", std::nullopt, true, R"({"BATCH": {"TAVIX_LOG_LEVEL": 3, "TAVIX_LOG_AFTER": 1000}})", false, 3,
     1000, false},
    {"online run reads ONLINE", std::nullopt, true,
     R"({"BATCH": {"TAVIX_LOG_LEVEL": 3}, "ONLINE": {"TAVIX_LOG_LEVEL": 2, "TAVIX_LOG_AFTER": 5}})", true, 2, 5,
     false},
    {"ONLINE missing", "YES", true, R"({"BATCH": {"TAVIX_LOG_LEVEL": 3}})", true, 5, 77, true},
    {"BATCH missing", std::nullopt, true, R"({"ONLINE": {"TAVIX_LOG_LEVEL": 3}})", false, 0, 77, true},
    {"BATCH empty", std::nullopt, true, R"({"BATCH": {}})", false, 0, 77, true},
    {"BATCH null", std::nullopt, true, R"({"BATCH": null})", false, 0, 77, true},
    {"BATCH not an object", std::nullopt, true, R"({"BATCH": [1, 2]})", false, 0, 77, true},
    {"root not an object", std::nullopt, true, R"([{"BATCH": {"TAVIX_LOG_LEVEL": 3}}])", false, 0, 77, true},
    {"not JSON", "YES", true, "{\"BATCH\": ", false, 5, 77, true},
    {"comments are accepted", std::nullopt, true, "// levels\n{\"BATCH\": {\"TAVIX_LOG_LEVEL\": 4}}", false, 4, 77,
     false},
    {"level only: start-after kept", std::nullopt, true, R"({"BATCH": {"TAVIX_LOG_LEVEL": 1}})", false, 1, 77,
     false},
    {"null level: TAVIX_LOG stands", "YES", true, R"({"BATCH": {"TAVIX_LOG_LEVEL": null, "TAVIX_LOG_AFTER": 9}})",
     false, 5, 9, false},
    {"level given overrides TAVIX_LOG", "YES", true, R"({"BATCH": {"TAVIX_LOG_LEVEL": 0}})", false, 0, 77, false},
    {"negative level sign-extended", std::nullopt, true, R"({"BATCH": {"TAVIX_LOG_LEVEL": -1}})", false, kNever, 77,
     false},
    {"start-after 0: never", std::nullopt, true, R"({"BATCH": {"TAVIX_LOG_AFTER": 0}})", false, 0, kNever, false},
    {"start-after fraction dropped", std::nullopt, true, R"({"BATCH": {"TAVIX_LOG_AFTER": 1.9}})", false, 0, 1, false},
    {"start-after negative: never", std::nullopt, true, R"({"BATCH": {"TAVIX_LOG_AFTER": -5}})", false, 0, kNever,
     false},
    {"level as text is refused", "YES", true, R"({"BATCH": {"TAVIX_LOG_LEVEL": "3", "TAVIX_LOG_AFTER": 2}})", false,
     5, 2, true},
    {"start-after as text is refused", std::nullopt, true, R"({"BATCH": {"TAVIX_LOG_AFTER": "2"}})", false, 0, 77,
     true},
};

TEST(LogConfig, LevelAndStartAfterFromTheEnvironmentAndLogConf) {
    for (const ConfigCase& c : kConfigCases) {
        TempDir home;
        // Without a text no file is written, so a row can have a home directory that lacks
        // log.conf; that is not reported as a failure.
        if (c.conf) home.write("config/log.conf", *c.conf);
        setEnv("TAVIX_LOG", c.tavixLog);
        setEnv("TAVIX_HOME", c.home ? std::optional<std::string>(home.path().string()) : std::nullopt);
        // Both variables are reset for each row, so a value left by the previous row cannot pass
        // for a result. 77 coming back means that loadConfig did not touch the start-after count.
        uint64_t level = 99, after = 77;
        testing::internal::CaptureStdout();
        Logger::getInstance()->loadConfig(level, after, c.online);
        const std::string out = testing::internal::GetCapturedStdout();
        EXPECT_EQ(level, c.level) << c.what;
        EXPECT_EQ(after, c.after) << c.what;
        EXPECT_EQ(out, c.failed ? kFailed : "") << c.what;
    }
    // The logger is shared by the tests of this process, and a later clear() would pick up the
    // settings of the last row.
    unsetenv("TAVIX_LOG");
    unsetenv("TAVIX_HOME");
}

// Logging starts once the start-after count is no longer greater than the instruction count plus
// one. With 3 configured: count 0 gives 3 > 1 and count 1 gives 3 > 2, both silent; count 2 gives
// 3 > 3, which is false, so logging begins.
TEST(LogCondition, LevelAndStartAfterCount) {
    TempDir home;
    home.write("config/log.conf", R"({"BATCH": {"TAVIX_LOG_LEVEL": 3, "TAVIX_LOG_AFTER": 3}})");
    setEnv("TAVIX_HOME", home.path().string());
    Logger* logger = Logger::getInstance();
    logger->clear(false);
    // The file was already read by clear(), so the checks below do not need the variable any more.
    unsetenv("TAVIX_HOME");
    EXPECT_EQ(logger->getInstCount(), 0u);
    EXPECT_FALSE(logger->checkLogCondition(Logger::LEVEL_INSTRUCTION)) << "count 0: 3 > 0 + 1";
    logger->addInstCount();
    EXPECT_FALSE(logger->checkLogCondition(Logger::LEVEL_INSTRUCTION));
    logger->addInstCount();
    EXPECT_TRUE(logger->checkLogCondition(Logger::LEVEL_INSTRUCTION)) << "the second instruction is the first logged";
    // Levels are cumulative: at level 3 the lower label level passes as well, while the count
    // level, 4, does not.
    EXPECT_TRUE(logger->checkLogCondition(Logger::LEVEL_LABEL));
    EXPECT_FALSE(logger->checkLogCondition(Logger::LEVEL_COUNT));
    logger->setLogLevel(9);
    EXPECT_TRUE(logger->checkLogCondition(Logger::LEVEL_ALL)) << "levels above 5 act as 5";
    configure(0);
}

// The slow path is needed for three separate reasons: a level that traces instructions or labels,
// a debugger that is stepping, and a watch. Each is switched on from a state where the other two
// are off, so that a true result has one possible cause.
TEST(LogCondition, SlowPathFollowsLevelWatchesAndDebugger) {
    Machine& m = Machine::get();
    configure(0);
    EXPECT_FALSE(m.logger->isSlowPath());
    m.logger->setLogLevel(Logger::LEVEL_ERROR);
    EXPECT_FALSE(m.logger->isSlowPath()) << "error messages need no per-instruction work";
    m.logger->setLogLevel(Logger::LEVEL_LABEL);
    EXPECT_TRUE(m.logger->isSlowPath());
    // Even the highest level leaves the fast path in use here, because a start-after count of 0
    // means that no instruction will ever be logged.
    configure(Logger::LEVEL_ALL, 0);
    EXPECT_FALSE(m.logger->isSlowPath()) << "logging switched off by a start-after count of 0";
    configure(0);
    DebugManager::GetInstance()->SetDebugStatus(STEP_OVER);
    EXPECT_TRUE(m.logger->isSlowPath());
    // The debugger status is not part of the logger's configuration, so it is put back by hand;
    // the next check shows that the slow path ends with it.
    DebugManager::GetInstance()->SetDebugStatus(CONTINUE);
    EXPECT_FALSE(m.logger->isSlowPath());
    testing::internal::CaptureStdout();
    m.logger->addWatch(2, 8);
    testing::internal::GetCapturedStdout();
    EXPECT_TRUE(m.logger->isSlowPath());
    configure(0);
    EXPECT_FALSE(m.logger->isSlowPath()) << "clear drops the watches";
}

// A line is the address in decimal, an arrow, the mnemonic padded to six characters, then two
// spaces and the operands if there are any. Argument order differs between the formats and is easy
// to mix up: RS takes the base before the displacement (14, 12, 13, 12 prints as 14,12,12(13)),
// RSY the displacement before the base (1, 4, -8, 15 prints as 1,4,-8(15)), and RSI the immediate
// before the second register.
TEST(TraceLines, OneLayoutPerFormat) {
    configure(Logger::LEVEL_INSTRUCTION);
    Logger* log = Logger::getInstance();
    // Signed, as the printers also show negative addresses with their sign; see the case with -4.
    const int64_t pc = 4096;
    const uint64_t l3 = Logger::LEVEL_INSTRUCTION;
    const struct {
        const char* what;
        std::function<void()> call;
        const char* line;
    } cases[] = {
        {"E", [&] { log->printInstructionE(pc, "PR    ", l3); }, "4096  ==>  PR    \n"},
        {"I", [&] { log->printInstructionI(pc, "SVC   ", -56, l3); }, "4096  ==>  SVC     -56\n"},
        {"RR", [&] { log->printInstructionRR(pc, "BALR  ", 14, 15, l3); }, "4096  ==>  BALR    14,15\n"},
        {"RRE one", [&] { log->printInstructionRRE(pc, "IPM   ", 1, l3); }, "4096  ==>  IPM     1\n"},
        {"RRE two", [&] { log->printInstructionRRE(pc, "LGR   ", 1, 2, l3); }, "4096  ==>  LGR     1,2\n"},
        {"RI", [&] { log->printInstructionRI(pc, "BRC   ", 15, -4, l3); }, "4096  ==>  BRC     15,-4\n"},
        {"RIL", [&] { log->printInstructionRIL(pc, "LARL  ", 1, 100000, l3); }, "4096  ==>  LARL    1,100000\n"},
        {"RS", [&] { log->printInstructionRS(pc, "STM   ", 14, 12, 13, 12, l3); }, "4096  ==>  STM     14,12,12(13)\n"},
        {"RSY", [&] { log->printInstructionRSY(pc, "LMG   ", 1, 4, -8, 15, l3); }, "4096  ==>  LMG     1,4,-8(15)\n"},
        {"RSL", [&] { log->printInstructionRSL(pc, "TP    ", 16, 4, 13, l3); }, "4096  ==>  TP      16(4,13)\n"},
        {"RSI", [&] { log->printInstructionRSI(pc, "BRXH  ", 1, -2, 3, l3); }, "4096  ==>  BRXH    1,3,-2\n"},
        {"RX", [&] { log->printInstructionRX(pc, "BC    ", 15, 8, 0, 12, l3); }, "4096  ==>  BC      15,8(0,12)\n"},
        {"RXY", [&] { log->printInstructionRXY(pc, "LG    ", 1, -1, 0, 2, l3); }, "4096  ==>  LG      1,-1(0,2)\n"},
        {"S none", [&] { log->printInstructionS(pc, "IPK   ", l3); }, "4096  ==>  IPK   \n"},
        {"S", [&] { log->printInstructionS(pc, "STCK  ", 8, 13, l3); }, "4096  ==>  STCK    8(13)\n"},
        {"SI", [&] { log->printInstructionSI(pc, "MVI   ", 4, 13, -16, l3); }, "4096  ==>  MVI     4(13),-16\n"},
        {"SIL", [&] { log->printInstructionSIL(pc, "CLHHSI", 4, 13, -2, l3); }, "4096  ==>  CLHHSI  4(13),-2\n"},
        {"SIY", [&] { log->printInstructionSIY(pc, "MVIY  ", -4092, 13, 1, l3); }, "4096  ==>  MVIY    -4092(13),1\n"},
        {"SS one length", [&] { log->printInstructionSS(pc, "MVC   ", 0, 256, 13, 16, 12, l3); },
         "4096  ==>  MVC     0(256,13),16(12)\n"},
        {"SS two lengths", [&] { log->printInstructionSS(pc, "PACK  ", 0, 8, 13, 16, 4, 12, l3); },
         "4096  ==>  PACK    0(8,13),16(4,12)\n"},
        {"SSc", [&] { log->printInstructionSSc(pc, "SRP   ", 0, 6, 13, 16, 12, 15, l3); },
         "4096  ==>  SRP     0(6,13),16(12),15\n"},
        {"SSe", [&] { log->printInstructionSSe(pc, "LMD   ", 1, 14, 13, 8, 12, 16, l3); },
         "4096  ==>  LMD     1,14,8(13),16(12)\n"},
        {"SSE", [&] { log->printInstructionSSE(pc, "TPROT ", 8, 13, 16, 12, l3); },
         "4096  ==>  TPROT   8(13),16(12)\n"},
        {"negative address", [&] { log->printInstructionE(-4, "PR    ", l3); }, "-4  ==>  PR    \n"},
        {"level 4 line at level 3", [&] { log->printInstructionE(pc, "PR    ", Logger::LEVEL_COUNT); }, ""},
    };
    // Capturing per case ties a wrong line to its format. It also lets the last case prove that a
    // line above the current level prints nothing at all.
    for (const auto& c : cases) {
        testing::internal::CaptureStdout();
        c.call();
        EXPECT_EQ(testing::internal::GetCapturedStdout(), c.line) << c.what;
    }
    configure(0);
}

// The helpers receive registers, not numbers, and must print which register it is rather than what
// it holds. An index register 0 still appears in the operand, as in 15(0,12).
TEST(TraceLines, InterpreterHelpersTraceRegisterNumbers) {
    Machine& m = Machine::get();
    configure(Logger::LEVEL_INSTRUCTION);
    testing::internal::CaptureStdout();
    m.interpreter->traceRR(4096, "LR    ", m.reg(14), m.reg(15));
    m.interpreter->traceRX(4098, "L     ", m.reg(1), 15, m.reg(0), m.reg(12));
    m.interpreter->traceSS(4102, "MVC   ", 0, 8, m.reg(13), 16, m.reg(12));
    // Below the instruction level the helper has to stay silent, so the repeated LR adds no fourth
    // line to the expected text.
    m.logger->setLogLevel(Logger::LEVEL_LABEL);
    m.interpreter->traceRR(4096, "LR    ", m.reg(14), m.reg(15));
    EXPECT_EQ(testing::internal::GetCapturedStdout(),
              "4096  ==>  LR      14,15\n4098  ==>  L       1,15(0,12)\n4102  ==>  MVC     0(8,13),16(12)\n");
    configure(0);
}

TEST(TraceLines, CountPrefixLabelAndMessageLines) {
    configure(Logger::LEVEL_ALL);
    Logger* log = Logger::getInstance();
    testing::internal::CaptureStdout();
    // The prefix is eight digits padded with zeros and ends without a line break, so the next
    // output continues on the same line. Here two prefixes and the label line run together: 0
    // straight after configure(), then 3 after three increments.
    log->printCountPrefix();
    log->addInstCount();
    log->addInstCount();
    log->addInstCount();
    log->printCountPrefix();
    log->printLabel(4096, "(HELLO)LOOP", Logger::LEVEL_LABEL);
    log->printLog("VM::start()", Logger::LEVEL_ALL);
    EXPECT_EQ(testing::internal::GetCapturedStdout(),
              "[00000000] [00000003] 4096  ==>  (HELLO)LOOP\nmessage: VM::start()\n");
    // Runs after the capture has ended; the check is on the text popLog() hands back, not on
    // output.
    log->pushLog("kept", Logger::LEVEL_ALL);
    EXPECT_EQ(log->popLog(), "kept");
    configure(0);
}

TEST(Watches, RegisterAndStorageWatchesReportChanges) {
    Machine& m = Machine::get();
    configure(0);
    const uint64_t location = kWorkArea + 0x900;
    // Storage and register start at zero to agree with the zero snapshot of a new watch. Any other
    // value would make the first isChanged() calls below report a change.
    m.memory->setUInt32Value(location, 0);
    m.reg(3).setUInt64Value(0);
    testing::internal::CaptureStdout();
    // A length of 0 for a register gives a watch of the full 8 bytes. Adding the same register or
    // location again prints nothing and changes nothing: the second storage call asks for 8 bytes,
    // yet the watch keeps its 4.
    m.logger->addWatch(3, 0);
    m.logger->addWatch(3, 0);
    m.logger->addWatch(location, 4);
    m.logger->addWatch(location, 8);
    EXPECT_EQ(testing::internal::GetCapturedStdout(),
              "TAVIX: WATCHING REGISTER = R3\nTAVIX: WATCHING LOCATION:LENGTH  = " + std::to_string(location) +
                  ":4\n");

    // References, so that print() updates the snapshots held by the logger itself. The register
    // watch is expected first and the storage watch second.
    Watch& reg = m.logger->getWatchMapBegin()->second;
    Watch& mem = std::next(m.logger->getWatchMapBegin())->second;
    Register* const* gpr = m.interpreter->getRegisters();
    EXPECT_EQ(reg.getSize(), 8u);
    EXPECT_FALSE(reg.isChanged(m.memory, gpr)) << "a zero register matches the zero snapshot";
    EXPECT_FALSE(mem.isChanged(m.memory, gpr));
    m.reg(3).setUInt64Value(0x0102030405060708);
    m.memory->setUInt32Value(location, 0xDEADBEEF);
    // isChanged() must leave the old snapshot alone, because print() still has to show it as OLD
    // afterwards.
    ASSERT_TRUE(reg.isChanged(m.memory, gpr));
    ASSERT_TRUE(mem.isChanged(m.memory, gpr));
    testing::internal::CaptureStdout();
    reg.print(m.memory, gpr);
    mem.print(m.memory, gpr);
    EXPECT_EQ(testing::internal::GetCapturedStdout(),
              "REG = [3]\nOLD=[0x0000000000000000]\nNEW=[0x0102030405060708]\n"
              "Addr = [" + std::to_string(location) + "], SIZE = [4]\nOLD=[0x00000000]\nNEW=[0xdeadbeef]\n");
    EXPECT_FALSE(reg.isChanged(m.memory, gpr)) << "print takes the new snapshot";
    EXPECT_FALSE(mem.isChanged(m.memory, gpr));
    // The machine is shared with other tests, so the register goes back to zero.
    m.reg(3).setUInt64Value(0);
    configure(0);
}

// Opcode X'80' is not dispatched and raises an operation exception. The exit for that exception is
// the address of the same instruction, so every interpretInst() call runs it again and prints one
// SPIE line. That gives a steady marker to place the watch report against.
TEST(Watches, ReportedBeforeTheNextInstruction) {
    Machine& m = Machine::get();
    configure(0);
    InterruptHandler* handler = m.interpreter->getInterruptHandler();
    handler->set(InterruptHandler::OPERATION, kWorkArea);
    m.place(kWorkArea, "80000000");
    m.psw->setAMODE(AMODE_31);
    m.psw->setPC(kWorkArea);
    m.reg(5).setUInt64Value(0);
    testing::internal::CaptureStdout();
    m.logger->addWatch(5, 8);
    m.interpreter->interpretInst();
    // Changed between two instructions: the report has to come before the SPIE line of the second
    // call, and the third call prints no report because the second one already took the new
    // snapshot.
    m.reg(5).setUInt64Value(7);
    m.interpreter->interpretInst();
    m.interpreter->interpretInst();
    const std::string spie = "SPIE = [" + std::to_string(kWorkArea) + "], [1]\n";
    EXPECT_EQ(testing::internal::GetCapturedStdout(),
              "TAVIX: WATCHING REGISTER = R5\n" + spie +
                  "REG = [5]\nOLD=[0x0000000000000000]\nNEW=[0x0000000000000007]\n" + spie + spie);
    // If the exit stayed set, an operation exception in a later test would continue at kWorkArea
    // instead of ending the way that test expects.
    handler->clear();
    m.reg(5).setUInt64Value(0);
    configure(0);
}

// Uses the same self-repeating X'80' instruction as the test above. The count goes up before the
// prefix is printed, so the first instruction shows 1, not 0, and an instruction that ends in an
// exception is counted too. No trace line is written for it, so the SPIE line follows the prefix
// directly.
TEST(Watches, CountPrefixPrecedesEachInstructionAtLevelFour) {
    Machine& m = Machine::get();
    configure(Logger::LEVEL_COUNT);
    InterruptHandler* handler = m.interpreter->getInterruptHandler();
    handler->set(InterruptHandler::OPERATION, kWorkArea);
    m.place(kWorkArea, "80000000");
    m.psw->setAMODE(AMODE_31);
    m.psw->setPC(kWorkArea);
    testing::internal::CaptureStdout();
    m.interpreter->interpretInst();
    m.interpreter->interpretInst();
    const std::string spie = "SPIE = [" + std::to_string(kWorkArea) + "], [1]\n";
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "[00000001] " + spie + "[00000002] " + spie);
    handler->clear();
    configure(0);
}

} // namespace
} // namespace tavix::test
