// Program contexts: the DFHEAI0 prologue and epilogue, areas registered by
// native callers, LINK with a nested run, and a host that ends a program by
// throwing.
#include <cstring>

#include "CicsTestBase.h"
#include "vm/Runtime/CicsContextHandler.h"

namespace cicstest {
namespace {

using tavix::vm::CicsBlock;
using tavix::vm::CicsRuntime;
using ContextTest = CicsTest;

constexpr uint16_t kRead = 0x0602;
constexpr uint16_t kLink = 0x0E02;
constexpr uint16_t kReturn = 0x0E08;

// How the fake host ends a program on RETURN.
struct TransactionEnd {};

TEST_F(ContextTest, PrologueFetchesTheCwaOncePerRunAndRefreshesItsCopyInALinkedProgram) {
    host().cwaSize = 512;
    host().commareaSize = 16;
    std::memcpy(host().cwa, "CWA1", 4);
    // CICSLINK's LINK runs CICSADDR after the host changed its CWA.
    host().onCall = [](_cics_ecpi_args_t& args) {
        if (__builtin_bswap16(args.fn) != kLink) return;
        std::memcpy(host().cwa, "CWA2", 4);
        TAVIX_VM_ENTRY("CICSADDR", nullptr, 0);
    };
    run("CICSLINK");
    EXPECT_EQ(host().cwaSizeCalls, 1);
    EXPECT_EQ(host().addressCalls[CicsRuntime::CICS_CWA], 1);
    EXPECT_EQ(host().addressCalls[CicsRuntime::CICS_EIB], 2);
    EXPECT_EQ(host().addressCalls[CicsRuntime::CICS_COMMAREA], 2);

    // The next outermost run asks again: the host's area may have ended with its transaction.
    std::memcpy(host().cwa, "CWA3", 4);
    run("CICSADDR");
    EXPECT_EQ(host().cwaSizeCalls, 2);
    EXPECT_EQ(host().addressCalls[CicsRuntime::CICS_CWA], 2);
    // Reports: CICSADDR's two in the LINK, CICSLINK's, then CICSADDR's two.
    ASSERT_EQ(host().reports.size(), 5u);
    EXPECT_EQ(host().reports[0].substr(24, 4), "CWA2");
    EXPECT_EQ(host().reports[3].substr(24, 4), "CWA3");
}

// A native caller that runs transactions in a row without TAVIX_VM_CLEAR: the
// host's areas of the first (here the whole host) are gone when the next one
// starts; that run reads none of them and finds no HANDLE label of the first.
TEST_F(ContextTest, AnOutermostRunStartsWithNothingTheRunsBeforeLeft) {
    host().cwaSize = 512;
    host().commareaSize = 16;
    run("CICSLINK");
    ASSERT_NE(cics().getExitAddr(27), 0u);
    ASSERT_EQ(cics().getBlock(CicsRuntime::CICS_CWA).ptr, host().cwa);

    resetHost();
    host().cwaSize = 512;
    std::memcpy(host().cwa, "NEW!", 4);
    static uint64_t labelSeen;
    labelSeen = 1;
    host().onCall = [](_cics_ecpi_args_t&) {
        if (labelSeen == 1) labelSeen = cics().getExitAddr(27);
    };
    run("CICSADDR");
    EXPECT_EQ(labelSeen, 0u) << "CICSLINK's PGMIDERR label";
    ASSERT_EQ(host().reports.size(), 2u);
    EXPECT_EQ(host().reports[0].substr(24, 4), "NEW!");
    EXPECT_EQ(host().cwaSizeCalls, 1);
}

// An area a native caller pushed is its own: it stays for the runs after, until
// the reset, also in place of one the host lent an earlier run.
TEST_F(ContextTest, AnAreaANativeCallerPushedStaysForTheNextRuns) {
    host().cwaSize = 512;
    std::memcpy(host().cwa, "HOST", 4);
    run("CICSADDR");
    char cwa[8] = "PUSHED!";
    TAVIX_PUSH_CICS_CWA(cwa, 8);
    run("CICSADDR");
    std::memcpy(cwa, "AGAIN", 5);
    run("CICSADDR");
    ASSERT_EQ(host().reports.size(), 6u);
    EXPECT_EQ(host().reports[0].substr(24, 4), "HOST");
    EXPECT_EQ(host().reports[2].substr(24, 4), "PUSH");
    EXPECT_EQ(host().reports[4].substr(24, 4), "AGAI");
    EXPECT_EQ(host().cwaSizeCalls, 1);
    EXPECT_EQ(cics().getBlock(CicsRuntime::CICS_CWA).ptr, cwa);
}

TEST_F(ContextTest, ProloguePutsTheEibAndCommareaAddressesIntoTheExecInterfaceStorage) {
    host().commareaSize = 16;
    run("CICSADDR");
    ASSERT_EQ(host().reports.size(), 2u);
    // DFHEIBP (offset 92) and DFHEICAP (offset 96) as the program read them.
    EXPECT_EQ(word(host().reports[0], 8), cics().getBlock(CicsRuntime::CICS_EIB).addr);
    EXPECT_EQ(word(host().reports[0], 12), cics().getBlock(CicsRuntime::CICS_COMMAREA).addr);
}

TEST_F(ContextTest, EpilogueEndsTheProgramsAreasAndKeepsTheCwa) {
    host().cwaSize = 512;
    host().commareaSize = 16;
    run("CICSADDR");
    for (int area : {CicsRuntime::CICS_EIB, CicsRuntime::CICS_COMMAREA}) {
        const CicsBlock& block = cics().getBlock(area);
        EXPECT_EQ(block.ptr, nullptr) << area;
        EXPECT_EQ(block.len, 0) << area;
        EXPECT_NE(block.addr, 0u) << area;
    }
    EXPECT_EQ(cics().getBlock(CicsRuntime::CICS_CWA).ptr, host().cwa);
    EXPECT_EQ(cics().getBlock(CicsRuntime::CICS_CWA).len, 512);
}

TEST_F(ContextTest, AnUndefinedAreaNumberIsReportedAndRegistersNothing) {
    char area[8] = {};
    ::testing::internal::CaptureStdout();
    cics().PushCicsDataArea(CicsRuntime::CICS_ACEE, area, 0x1000, 8);
    cics().PopCicsDataArea(CicsRuntime::CICS_ACEE, 0);
    EXPECT_EQ(::testing::internal::GetCapturedStdout(),
              "TAVIX: UNDEFINED CICS DATA AREA\nTAVIX: UNDEFINED CICS DATA AREA\n");
    for (int valid : {1, 4, 8, 16, 32}) EXPECT_EQ(cics().getBlock(valid).ptr, nullptr) << valid;
}

TEST_F(ContextTest, ClearForgetsTheAreasAndTheHandleLabels) {
    run("CICSBAD", "SETLBL");
    char cwa[8] = {};
    TAVIX_PUSH_CICS_CWA(cwa, 8);
    ASSERT_NE(cics().getExitAddr(13), 0u);
    ASSERT_EQ(cics().getBlock(CicsRuntime::CICS_CWA).ptr, cwa);
    TAVIX_VM_CLEAR();
    EXPECT_EQ(cics().getExitAddr(13), 0u);
    EXPECT_EQ(cics().getBlock(CicsRuntime::CICS_CWA).ptr, nullptr);
    EXPECT_EQ(cics().getBlock(CicsRuntime::CICS_CWA).addr, 0u);
}

TEST_F(ContextTest, LinkKeepsRegistersConditionCodeAndHandleLabels) {
    host().handleIdx = 1;
    host().onCall = [](_cics_ecpi_args_t& args) {
        const uint16_t fn = __builtin_bswap16(args.fn);
        if (fn == kLink) {
            TAVIX_VM_ENTRY("CICSSUB", nullptr, 0);
            host().setResponse(0); // the LINK's own response
        }
        if (fn == kRead) host().setResponse(13);
    };
    run("CICSLINK");
    ASSERT_EQ(host().reports.size(), 1u);
    const std::string& report = host().reports[0];
    // IPM after the LINK: the condition code of the OI before the call (1).
    EXPECT_EQ((word(report, 0) >> 28) & 3, 1u);
    for (uint32_t reg = 4; reg <= 10; ++reg) EXPECT_EQ(word(report, 4 * (reg - 2)), reg) << "register " << reg;
    // The NOTFND after the LINK went to CICSLINK's label, not CICSSUB's.
    EXPECT_EQ(report.substr(36, 1), "L");
    EXPECT_EQ(cics().getContextDepth(), 0u);
    // CICSSUB ran inside the LINK: its HANDLE CONDITION came between.
    ASSERT_GE(host().requests.size(), 3u);
    EXPECT_EQ(host().requests[1].fn, kLink);
    EXPECT_EQ(host().requests[2].fn, 0x0204);
}

TEST_F(ContextTest, AHostExceptionLeavesTheEntryUsable) {
    host().onCall = [](_cics_ecpi_args_t& args) {
        if (__builtin_bswap16(args.fn) == kReturn) throw TransactionEnd{};
    };
    // More runs than entries may nest: each one that ends by the exception gives its depth back.
    for (int n = 0; n < 300; ++n) EXPECT_THROW(run("CICSRET"), TransactionEnd);
    run("CICSGETM");
    EXPECT_EQ(host().reports.size(), 1u);
}

TEST_F(ContextTest, AnExceptionThroughLinkLeavesTheContextStackEmpty) {
    host().onCall = [](_cics_ecpi_args_t& args) {
        const uint16_t fn = __builtin_bswap16(args.fn);
        if (fn == kLink) TAVIX_VM_ENTRY("CICSRET", nullptr, 0);
        if (fn == kReturn) throw TransactionEnd{};
    };
    EXPECT_THROW(run("CICSLINK"), TransactionEnd);
    EXPECT_EQ(cics().getContextDepth(), 0u);
}

// A pop on a fresh handler, standard output sent to standard error.
[[noreturn]] void popEmptyStack() {
    std::fflush(stdout);
    dup2(2, 1);
    tavix::vm::CicsContextHandler handler;
    CicsBlock comm, eib, eis;
    tavix::vm::Register registers[16];
    tavix::vm::Register* gpr[16];
    for (int n = 0; n < 16; ++n) gpr[n] = &registers[n];
    tavix::vm::PSW psw;
    uint64_t exitAddr[128] = {};
    handler.pop(&comm, &eib, &eis, gpr, &psw, exitAddr);
    std::exit(0);
}

TEST_F(ContextTest, PopWithoutPushEndsTheRun) {
    EXPECT_EXIT(popEmptyStack(), ::testing::ExitedWithCode(255), "TAVIX: EXEC CICS LINK & RETURN COUNT DOES NOT MATCH");
}

} // namespace
} // namespace cicstest
