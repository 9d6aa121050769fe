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

// PDSVB writes member MEMV in two V blocks through a DSORG=PO DCB and READs
// it back through FIND: the member keeps the records, each READ gives a block
// whole, its block descriptor word first, as it was written.
TEST(DataSetPartitioned, VariableBlocksOfAMemberAreWrittenAndReadBackWhole) {
    if (!dataSetToolsBuilt()) GTEST_SKIP() << "tavixds is not built on this branch";
    DataSetStep step("PDSVB");
    ASSERT_EQ(step.tavixds({"define", "JOB.VLIB", "--po", "--recfm", "VB", "--lrecl", "96", "--blksize", "100"}).status,
              0);
    const RunResult run = step.run({{"MEMV", "DSN=JOB.VLIB(MEMV),DISP=OLD"},
                                    {"LIB", "DSN=JOB.VLIB,DISP=SHR"},
                                    {"SYSUT2", step.hostFile("out.dat") + ",RECFM=U,BLKSIZE=100"}});
    EXPECT_EQ(run.status, 0) << run.out << run.err;
    EXPECT_NE(run.out.find("RC=0\n"), std::string::npos) << run.out << run.err;
    const std::string first = variableRecord("AAAA") + variableRecord(fixedRecord("SECOND RECORD OF THE FIRST BLOCK", 44));
    const std::string second = variableRecord(fixedRecord("THE SECOND BLOCK", 44));
    EXPECT_EQ(step.unloadBinary("JOB.VLIB(MEMV)"), first + second);
    // Each U block after its descriptor word: the V blocks, BDW first.
    EXPECT_EQ(step.read("out.dat"), variableRecord(variableRecord(first).substr(0, 4) + first) +
                                        variableRecord(variableRecord(second).substr(0, 4) + second));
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
