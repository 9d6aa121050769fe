// STOW through the STOW macro on a partitioned data set defined with tavixds:
// CATSVC adds, replaces, deletes and renames members and checks each answer
// and a BLDL; the directory is then read back on the host side.
#include <gtest/gtest.h>

#include <string>

#include "DataSetStep.h"

using namespace tavix::test;

namespace {

const std::map<std::string, std::string> kPdsDd = {{"PDS", "DSN=JOB.LIB,DISP=OLD"}};

std::string param(char letter) { return std::string(1, letter) + std::string(50, ' '); }

bool memberExists(const DataSetStep& step, const std::string& member) {
    return step.tavixds({"unload", "JOB.LIB(" + member + ")", step.hostFile("member.txt")}).status == 0;
}

class StowStep : public testing::Test {
protected:
    void SetUp() override {
        if (!dataSetToolsBuilt()) GTEST_SKIP() << "the tools are not built";
        ASSERT_EQ(step.tavixds({"define", "JOB.LIB", "--po", "--recfm", "FB", "--lrecl", "80"}).status, 0);
    }
    DataSetStep step{"CATSVC"};
};

// Add M1 and M2, replace M1, add M2 again (8), delete M2 twice (0 then 8),
// rename M1 to M3, rename the gone M1 (8), BLDL finds M3 as the only member.
TEST_F(StowStep, AddReplaceDeleteChangeThenBldl) {
    const RunResult run = step.run(kPdsDd, {"--param-text", param('T')});
    ASSERT_EQ(run.status, 0) << run.out << run.err;
    ASSERT_NE(run.out.find("RC=0\n"), std::string::npos) << run.out << run.err;
    EXPECT_EQ(step.unloadBinary("JOB.LIB(M3)"), fixedRecord("THIRD", 80));
    EXPECT_FALSE(memberExists(step, "M1"));
    EXPECT_FALSE(memberExists(step, "M2"));
}

TEST_F(StowStep, InitEmptiesTheDirectory) {
    ASSERT_EQ(step.run(kPdsDd, {"--param-text", param('T')}).status, 0);
    ASSERT_TRUE(memberExists(step, "M3"));
    const RunResult run = step.run(kPdsDd, {"--param-text", param('I')});
    EXPECT_EQ(run.status, 0) << run.out << run.err;
    EXPECT_NE(run.out.find("RC=0\n"), std::string::npos) << run.out << run.err;
    EXPECT_FALSE(memberExists(step, "M3"));
}

// A STOW, FIND or BLDL the directory cannot serve answers as on the mainframe
// and the program goes on, with a line naming the request: STOW through a DCB
// not open for output to a partitioned data set (never opened, none in
// register 1, open for input) register 15 = 20; a REPLACE whose register 0
// names no member 8; FIND and BLDL through a DCB never opened register 15 = 8
// with reason code 8 in register 0 (CATSVC's RC: register 15 + 10 x register 0).
TEST_F(StowStep, RequestsTheDirectoryCannotServeAnswerAndTheProgramGoesOn) {
    const struct {
        char letter;
        int rc;
        const char* line;
    } rows[] = {
        {'Z', 20, "TAVIX: STOW DD PDS: the DCB is not open (register 15 = 20)\n"},
        {'Q', 20, "TAVIX: STOW: register 1 names no DCB (register 15 = 20)\n"},
        {'R', 20, "TAVIX: STOW ADD DD PDS: the DCB is not open for output to a partitioned data set (register 15 = "
                  "20)\n"},
        {'X', 8, "TAVIX: STOW REPLACE DD PDS: register 0 names no member (register 15 = 8)\n"},
        {'F', 88, "TAVIX: FIND DD PDS: the DCB is not open (register 15 = 8, reason code 8)\n"},
        {'B', 88, "TAVIX: BLDL DD PDS: the DCB is not open (register 15 = 8, reason code 8)\n"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.letter);
        const RunResult run = step.run(kPdsDd, {"--param-text", param(row.letter)});
        EXPECT_EQ(run.status, row.rc) << run.out << run.err;
        EXPECT_NE(run.out.find("RC=" + std::to_string(row.rc) + "\n"), std::string::npos) << run.out << run.err;
        EXPECT_NE(run.out.find(row.line), std::string::npos) << run.out << run.err;
        EXPECT_EQ((run.out + run.err).find("[ASSERT]"), std::string::npos) << run.out << run.err;
        EXPECT_FALSE(memberExists(step, "M1"));
    }
}

} // namespace
