// Partitioned and direct data sets through BSAM, and the open exit.
#include <gtest/gtest.h>

#include <string>

#include "DataSetStep.h"

using namespace tavix::test;

namespace {

// PDSRT writes members MEMA and MEMB block by block (WRITE, CHECK), checks their
// TTRs with BLDL (1 and 2, name order), FINDs MEMB in the directory and READs it
// to end of data, PUTting its records to SYSUT2.
TEST(DataSetPartitioned, WritesMembersAndReadsOneBackThroughFind) {
    if (!dataSetToolsBuilt()) GTEST_SKIP() << "tavixds is not built on this branch";
    DataSetStep step("PDSRT");
    ASSERT_EQ(step.tavixds({"define", "JOB.LIB", "--po", "--recfm", "FB", "--lrecl", "80", "--blksize", "160"}).status,
              0);
    const std::string out = step.hostFile("out.dat");
    const RunResult run = step.run({{"MEMA", "DSN=JOB.LIB(MEMA),DISP=OLD"},
                                    {"MEMB", "DSN=JOB.LIB(MEMB),DISP=OLD"},
                                    {"LIB", "DSN=JOB.LIB,DISP=SHR"},
                                    {"SYSUT2", out + ",RECFM=FB,LRECL=80,BLKSIZE=80"}});
    EXPECT_EQ(run.status, 0) << run.out << run.err;
    EXPECT_NE(run.out.find("RC=0\n"), std::string::npos) << run.out << run.err;
    EXPECT_EQ(step.read("out.dat"), fixedRecord("MEMBER B RECORD 1", 80) + fixedRecord("MEMBER B RECORD 2", 80) +
                                        fixedRecord("MEMBER B RECORD 3", 80) + fixedRecord("MEMBER B RECORD 4", 80));
    EXPECT_EQ(step.unloadBinary("JOB.LIB(MEMA)"),
              fixedRecord("MEMBER A RECORD 1", 80) + fixedRecord("MEMBER A RECORD 2", 80));
}

// DART writes blocks 2, 0 and 2 again (a rewrite) of 20 bytes, reads blocks 2, 0
// and the gap 1 back and ends at block 5 through EODAD.
TEST(DataSetDirect, WritesRewritesAndReadsByRelativeBlock) {
    if (!dataSetToolsBuilt()) GTEST_SKIP() << "tavixds is not built on this branch";
    DataSetStep step("DART");
    ASSERT_EQ(step.tavixds({"define", "JOB.DIRECT", "--da", "--recfm", "F", "--lrecl", "20", "--blksize", "20"}).status,
              0);
    const std::string out = step.hostFile("out.dat");
    const RunResult run =
        step.run({{"DAFILE", "DSN=JOB.DIRECT,DISP=OLD"}, {"SYSUT2", out + ",RECFM=F,LRECL=20"}});
    EXPECT_EQ(run.status, 0) << run.out << run.err;
    EXPECT_NE(run.out.find("RC=0\n"), std::string::npos) << run.out << run.err;
    const std::string zeros(20, '\0');
    EXPECT_EQ(step.read("out.dat"), std::string(20, 'Z') + std::string(20, 'A') + zeros);
    EXPECT_EQ(step.unloadBinary("JOB.DIRECT"), std::string(20, 'A') + zeros + std::string(20, 'Z'));
}

// The open exit of the DCB's exit list runs before the data set is opened: it
// sets LRECL 10, so the line written is the 10-byte record without its
// trailing blank.
TEST(DataSetExits, OpenExitRunsBeforeTheOpen) {
    if (!dataSetToolsBuilt()) GTEST_SKIP() << "tavixds is not built on this branch";
    DataSetStep step("EXITS");
    const std::string out = step.hostFile("out.txt");
    const RunResult run = step.run({{"SYSUT2", out}});
    EXPECT_EQ(run.status, 0) << run.out << run.err;
    EXPECT_NE(run.out.find("RC=0\n"), std::string::npos) << run.out << run.err;
    EXPECT_EQ(step.read("out.txt"), "OPEN EXIT\n");
}

} // namespace
