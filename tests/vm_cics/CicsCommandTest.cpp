// EXEC CICS commands of real programs: those served in the machine
// (ADDRESS, GETMAIN, LOAD, RELEASE), data returned by the host through SET,
// and the response step (RESP against a HANDLE CONDITION label).
#include <cstring>

#include "CicsTestBase.h"

namespace cicstest {
namespace {

using tavix::vm::CicsRuntime;
using CommandTest = CicsTest;

constexpr uint16_t kRead = 0x0602;
constexpr uint16_t kReadnext = 0x060E;

TEST_F(CommandTest, AddressGivesTheAreaCopiesToRegistersAndFieldsAndWarnsForTheAcee) {
    host().cwaSize = 512;
    host().commareaSize = 16;
    std::memcpy(host().cwa, "CWA!", 4);
    ::testing::internal::CaptureStdout();
    run("CICSADDR");
    const std::string out = ::testing::internal::GetCapturedStdout();
    EXPECT_NE(out.find("TAVIX: [W] ACEE ADDRESS NOT FOUND\n"), std::string::npos) << out;

    ASSERT_EQ(host().reports.size(), 2u);
    const std::string& report = host().reports[0];
    const uint64_t eib = cics().getBlock(CicsRuntime::CICS_EIB).addr;
    const uint64_t comm = cics().getBlock(CicsRuntime::CICS_COMMAREA).addr;
    EXPECT_NE(eib, 0u);
    EXPECT_NE(comm, 0u);
    EXPECT_EQ(word(report, 0), eib);  // ADDRESS EIB(5)
    EXPECT_EQ(word(report, 4), 123u); // ADDRESS ACEE(6) left register 6
    EXPECT_EQ(word(report, 16), comm);
    EXPECT_EQ(word(report, 20), cics().getBlock(CicsRuntime::CICS_CWA).addr);
    EXPECT_EQ(report.substr(24, 4), "CWA!");
}

// A host that answers kEndRun (RETURN, XCTL) ends the program's run at that
// command; the next run starts afresh.
TEST_F(CommandTest, AHostAnswerOfEndRunEndsTheProgramAtThatCommand) {
    host().onCall = [](_cics_ecpi_args_t&) { host().answer = tavix::cics::kEndRun; };
    ::testing::internal::CaptureStdout();
    run("CICSADDR");
    EXPECT_EQ(host().reports.size(), 1u) << "the second report is never made";
    host().onCall = nullptr;
    run("CICSADDR");
    ::testing::internal::GetCapturedStdout();
    EXPECT_EQ(host().reports.size(), 3u);
}

TEST_F(CommandTest, AnArgumentInsideTheCommareaCopyReachesTheHostInItsCommarea) {
    host().commareaSize = 16;
    std::memcpy(host().commarea, "ABCDEFGH", 8);
    run("CICSADDR");
    ASSERT_EQ(host().reports.size(), 2u);
    EXPECT_EQ(host().reports[1], "EFGH");
    EXPECT_EQ(host().requests.back().record.arg[1].dv_char, host().commarea + 4);
}

TEST_F(CommandTest, GetmainTakesBlocksBelow16MBFilledWithTheInitialImage) {
    run("CICSGETM");
    ASSERT_EQ(host().reports.size(), 1u);
    const uint32_t flengthBlock = word(host().reports[0], 0);
    const uint32_t lengthBlock = word(host().reports[0], 4);
    EXPECT_LT(flengthBlock, 0x1000000u);
    EXPECT_LT(lengthBlock, 0x1000000u);
    EXPECT_NE(flengthBlock, lengthBlock);
    EXPECT_EQ(storage(flengthBlock, 100), std::string(100, '\x5A'));
    EXPECT_EQ(storage(lengthBlock, 40), std::string(40, '\0'));
    // Served in the machine: only the report reached the host.
    EXPECT_EQ(host().requests.size(), 1u);
}

TEST_F(CommandTest, FreemainReleasesTheBlockARegisterOrAFieldNames) {
    ::testing::internal::CaptureStdout();
    run("CICSFREE");
    const std::string out = ::testing::internal::GetCapturedStdout();
    ASSERT_EQ(host().reports.size(), 1u);
    // Only the second FREEMAIN of the field's block finds nothing.
    EXPECT_EQ(out, "TAVIX: FREEMAIN ADDRESS NOT FOUND = [" + std::to_string(word(host().reports[0], 4)) + "]\n");
}

TEST_F(CommandTest, GetmainWithoutSetEndsTheRun) {
    EXPECT_EXIT(runShowingOutput("CICSNOST", "CICSNOST"), ::testing::ExitedWithCode(255),
                "TAVIX: CICS GETMAIN FAILED");
}

TEST_F(CommandTest, SetDataIsCopiedIntoStorageOnlyWhenTheHostAnswersNormal) {
    static const char record[] = "RECORD-DATA";
    static const char next[] = "NEXT5";
    int reads = 0;
    uint16_t readnextLength = 0;
    host().onCall = [&](_cics_ecpi_args_t& args) {
        const uint16_t fn = __builtin_bswap16(args.fn);
        if (fn == kRead) {
            storeSetPointer(args, 3, record);
            storeLength(args, 4, 11);
            if (++reads == 2) host().setResponse(13);
        }
        if (fn == kReadnext) {
            readnextLength = __builtin_bswap16(*reinterpret_cast<uint16_t*>(args.arg[4].dv_void));
            storeSetPointer(args, 3, next);
            storeLength(args, 4, 5);
        }
    };
    run("CICSREAD");
    ASSERT_EQ(host().reports.size(), 1u);
    const std::string& report = host().reports[0];

    // READ SET(PTR) LENGTH(LEN): PTR addresses a storage copy; the next word stays.
    const uint32_t copy = word(report, 0);
    EXPECT_LT(copy, 0x1000000u);
    EXPECT_EQ(storage(copy, 11), "RECORD-DATA");
    EXPECT_EQ(word(report, 4), 99u);
    EXPECT_EQ(half(report, 24), 11u);
    // READ refused (RESP 13): the SET field keeps its value.
    EXPECT_EQ(word(report, 8), 8u);
    EXPECT_EQ(word(report, 12), 98u);
    EXPECT_EQ(word(report, 16), 13u);
    // READNEXT SET(5) without LENGTH: the host saw 220, the copy has the length it set.
    EXPECT_EQ(readnextLength, 220u);
    EXPECT_EQ(storage(word(report, 20), 5), "NEXT5");
    for (const Request& request : host().requests) {
        if (request.fn == kReadnext) {
            EXPECT_EQ(request.argValueFlags & 16, 16u);
        }
    }
}

TEST_F(CommandTest, HandleConditionLabelIsTakenWithoutRespAndNotWithIt) {
    host().handleIdx = 1;
    host().onCall = [](_cics_ecpi_args_t& args) {
        if (__builtin_bswap16(args.fn) == kRead) host().setResponse(13);
    };
    run("CICSHAND");
    ASSERT_EQ(host().reports.size(), 1u);
    EXPECT_EQ(host().reports[0].substr(0, 2), "LA");
    EXPECT_EQ(word(host().reports[0], 4), 13u);
    // The first HANDLE CONDITION gave the host the label's name.
    EXPECT_STREQ(host().requests[0].record.arg[1].dv_char, "'TAVIX_EXIT_13'");
}

// LOAD is served in the machine: its response is its own, for RESP, for a
// HANDLE CONDITION label and in the program's EIB.
TEST_F(CommandTest, LoadFindsAPaddedNameAndAnswers27ForAnUnknownOne) {
    ::testing::internal::CaptureStdout();
    run("CICSLOAD");
    const std::string out = ::testing::internal::GetCapturedStdout();
    EXPECT_NE(out.find("(CICS_LOAD)ASM PROGRAM NAME = [NOSUCH] OR INTERFACE NAME = [NOSUCH_TAVIX_INTERFACE]"
                       "IS NOT FOUND\n"),
              std::string::npos)
        << out;
    ASSERT_EQ(host().reports.size(), 1u);
    void* entry = nullptr;
    int size = 0;
    TAVIX_GET_PROGRAM_INFO("CICSSUB", entry, size);
    ASSERT_NE(entry, nullptr);
    EXPECT_EQ(TAVIX_GET_VIRTUAL_ADDR(word(host().reports[0], 0)), entry);
    EXPECT_EQ(word(host().reports[0], 4), 27u);
    EXPECT_EQ(half(host().reports[0], 8), static_cast<uint16_t>(size));
    EXPECT_EQ(host().reports[0].substr(12, 1), "L");
    EXPECT_EQ(word(host().reports[0], 16), 27u);
}

TEST_F(CommandTest, ReleaseOfAProgramNotLoadedEndsTheRun) {
    EXPECT_EXIT(runShowingOutput("CICSREL", "CICSREL"), ::testing::ExitedWithCode(255),
                "3000.*CANNOT FIND LOADABLE PROGRAM.*\\(CICS_RELEASE\\)ASM PROGRAM NAME = \\[NOSUCH\\]");
}

} // namespace
} // namespace cicstest
