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

// Register 0 zero with register 1 negative is no STOW operation.
TEST_F(StowStep, InvalidOptionEndsTheStep) {
    const RunResult run = step.run(kPdsDd, {"--param-text", param('X')});
    EXPECT_EQ(run.status, 255) << run.out << run.err;
    EXPECT_NE((run.out + run.err).find("3009"), std::string::npos) << run.out << run.err;
    EXPECT_EQ(run.out.find("RC="), std::string::npos) << run.out << run.err;
}

// The host refuses a STOW on a data set open for input: the line names the
// operation and the DD, and the step ends.
TEST_F(StowStep, HostFailureEndsTheStepWithALine) {
    const RunResult run = step.run(kPdsDd, {"--param-text", param('R')});
    EXPECT_EQ(run.status, 255) << run.out << run.err;
    EXPECT_NE(run.err.find("STOW ADD ERROR. ddname(PDS), handle("), std::string::npos) << run.out << run.err;
    EXPECT_FALSE(memberExists(step, "M1"));
}

// A DCB without a data-set handler: the handler message, the instruction
// count, status 255.
TEST_F(StowStep, UnopenedDcbEndsTheStep) {
    const RunResult run = step.run(kPdsDd, {"--param-text", param('Z')});
    EXPECT_EQ(run.status, 255) << run.out << run.err;
    EXPECT_NE((run.out + run.err).find("4024"), std::string::npos) << run.out << run.err;
    EXPECT_NE(run.out.find("EXECUTED INSTRUCTION COUNT = ["), std::string::npos) << run.out << run.err;
    EXPECT_FALSE(memberExists(step, "M1"));
}

} // namespace
