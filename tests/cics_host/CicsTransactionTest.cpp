// CICS programs end to end: compiled by tavix --enable-cics, run by
// tavixcics; standard output is the COMMAREA they return, byte for byte.
#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "CicsStep.h"

namespace tavix::test {
namespace {

struct TransactionCase {
    std::string name;
    std::vector<std::string> programs; // the first one is run
    std::vector<std::string> args;     // after the program name
    std::string expected;              // the COMMAREA returned
};

// A COMMAREA of 100 bytes for a program whose own area is 4 bytes long.
const std::string kLongCommarea = std::string(50, 'a') + std::string(50, 'z');

const std::vector<TransactionCase> kCases = {
    {"AddressGetmainLoad", {"CICSBAS", "CICSDAT"}, {"--commarea", "ABCDEFGHIJ", "--transid", "TRN1"},
     "ABCDTRN1YGOT!TABLEDATA"},
    {"LinkKeepsRegistersAndSharesTheCommarea", {"CICSLNK", "CICSSUB"}, {}, "FROMSUB REGYPGMY"},
    {"TemporaryStorageRoundTrip", {"CICSTSQ"}, {}, "BRAVO2DELTAIQALP"},
    {"CommareaLongerThanTheProgramsArea", {"CICSECH"}, {"--commarea", kLongCommarea},
     "SEEN" + kLongCommarea.substr(4)},
    // Past the 8 bytes given the COMMAREA holds zeros, never the host's memory.
    {"ReturnReadsPastTheCommarea", {"CICSPST"}, {"--commarea", "ABCDEFGH"},
     std::string("ABCDEFGH") + std::string(4, '\0')},
    // Each level gives its storage back when it ends, so storage stays flat (the heap
    // ran out before 30,000 levels when it did not).
    {"FortyThousandLinksInALoop", {"CICSLLP", "CICSLSB"}, {}, "DONE"},
    {"FortyThousandXctlsToItself", {"CICSXLP"}, {}, "DONE"},
};

class Transaction : public testing::TestWithParam<TransactionCase> {};

TEST_P(Transaction, ReturnsItsCommarea) {
    const TransactionCase& c = GetParam();
    const CicsStep step(c.programs);
    std::vector<std::string> args = {c.programs.front()};
    args.insert(args.end(), c.args.begin(), c.args.end());
    const RunResult run = step.run(args);
    EXPECT_EQ(run.status, 0) << run.out << run.err;
    EXPECT_EQ(run.out, c.expected + "\n") << run.err;
}

INSTANTIATE_TEST_SUITE_P(CicsHost, Transaction, testing::ValuesIn(kCases),
                         [](const testing::TestParamInfo<TransactionCase>& info) { return info.param.name; });

TEST(CicsFileControl, ReadsByKeyWithIntoAndSetBrowsesAndTakesNotfndAndLengerr) {
    const CicsStep step({"CICSFIL"});
    const std::string records = step.dir().write("records.txt", "0001FIRST RECORD\n0002SECOND RECORD\n0005FIFTH RECORD\n");
    ASSERT_TRUE(step.makeKsds("CICS.KSDS", 4, 40, records));
    const RunResult run = step.run({"CICSFIL"}, {{"DD_CICSKS", "DSN=CICS.KSDS"}});
    EXPECT_EQ(run.status, 0) << run.out << run.err;
    EXPECT_EQ(run.out, "SECOND RECORDFIFTHL0002RHVY01F \n") << run.err;
}

// The README's sample: a deposit on an account of the cluster, and an account
// that is not there.
TEST(CicsSample, DemoAddsTheDepositToTheAccountItReads) {
    const CicsStep step({"CICSDEMO"}, std::string(TAVIX_SOURCE_DIR) + "/samples");
    const std::string accounts = (std::filesystem::path(TAVIX_SOURCE_DIR) / "samples" / "ACCOUNTS.txt").string();
    ASSERT_TRUE(step.makeKsds("DEMO.ACCOUNTS", 6, 33, accounts));
    const std::map<std::string, std::string> dd = {{"DD_ACCOUNTS", "DSN=DEMO.ACCOUNTS"}};
    RunResult run = step.run({"CICSDEMO", "--commarea", "ACC0020000250"}, dd);
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.out, "ACC002GRACE HOPPER        0005000\n");
    run = step.run({"CICSDEMO", "--commarea", "ACC0090000250"}, dd);
    EXPECT_EQ(run.out, "ACC009 NOT FOUND" + std::string(17, ' ') + "\n");
}

TEST(CicsProgramControl, SendReceiveFormattimeAssignThenXctlKeepsTheLevel) {
    const CicsStep step({"CICSMSC", "CICSXCT"});
    const RunResult run = step.run({"CICSMSC"}, {}, "INPUT LINE\nNOT READ\n");
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.out, "HELLO FROM CICSMSC\nINPUTY2024/02/291345304YCICSMSC TAVIX   \n") << run.err;
}

// Temporary storage holds at most TAVIX_TS_LIMIT bytes (64 MiB when unset),
// each item counted as its length and 32 bytes, the queue as 128; beyond that
// WRITEQ TS answers NOSPACE (18), and DELETEQ gives the space back.
TEST(CicsTemporaryStorage, AnswersNospaceAtTheLimit) {
    const CicsStep step({"CICSTSF"});
    const struct {
        const char* limit; // null: unset
        std::string out;
    } cases[] = {
        {"100000", "00000318NORM\n"},  // 3 items of 30,032 bytes and the queue
        {nullptr, "00223418NORM\n"},   // 64 MiB: 2,234 of them
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.limit != nullptr ? c.limit : "unset");
        std::map<std::string, std::string> env;
        if (c.limit != nullptr) env["TAVIX_TS_LIMIT"] = c.limit;
        const RunResult run = step.run({"CICSTSF"}, env);
        EXPECT_EQ(run.status, 0) << run.out << run.err;
        EXPECT_EQ(run.out, c.out) << run.err;
    }
    for (const char* bad : {"64M", "-1", "", "99999999999999999999999"}) {
        SCOPED_TRACE(bad);
        const RunResult run = step.run({"CICSTSF"}, {{"TAVIX_TS_LIMIT", bad}});
        EXPECT_EQ(run.status, 255) << run.out << run.err;
        EXPECT_EQ(run.out, "");
        EXPECT_NE(run.err.find("TAVIX_TS_LIMIT=" + std::string(bad) + " is not a whole number of bytes"),
                  std::string::npos)
            << run.err;
    }
}

TEST(CicsProgramControl, HandleAbendProgramRunsBeforeTheTransactionEnds) {
    const CicsStep step({"CICSHAB", "CICSHEX"});
    const RunResult run = step.run({"CICSHAB"});
    EXPECT_EQ(run.status, 255) << run.err;
    EXPECT_EQ(run.out, "EXIT RAN XYZ1\n");
    EXPECT_NE(run.err.find("program CICSHAB abended with code XYZ1"), std::string::npos) << run.err;
}

} // namespace
} // namespace tavix::test
