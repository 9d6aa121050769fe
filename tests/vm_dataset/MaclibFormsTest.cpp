// The list and execute forms of the macro library's OPEN and CLOSE, run:
// programs/MFORMS.asm opens OUT through the execute form on a list form with
// no DCB in it, writes from a DCB and an area in registers, closes through the
// execute form, opens again for EXTEND with the DCB in a register and closes
// with the DCB in a register; a BSAM WRITE takes its DCB and area from registers.
// Its records are padded to their length with the location counter.
// programs/REGLEN.asm writes a block whose length a register holds and reads it
// back the same way; programs/FINDC.asm positions by the TTR BLDL gave (FIND C);
// programs/OPENJ.asm opens TYPE=J.
#include <gtest/gtest.h>

#include <string>

#include "DataSetStep.h"

using namespace tavix::test;

namespace {

TEST(MaclibForms, OpenAndCloseListAndExecuteFormsWriteEveryRecord) {
    DataSetStep step("MFORMS");
    const RunResult run = step.run({{"OUT", step.hostFile("out.txt")}, {"BOUT", step.hostFile("bout.txt")}});
    EXPECT_NE(run.out.find("RC=0\n"), std::string::npos) << "failed at step: " << run.out << run.err;
    EXPECT_EQ(step.read("out.txt"), "FIRST...............\nSECOND\nTHIRD--------------|\n");
    EXPECT_EQ(step.read("bout.txt"), "SECOND\n");
}

// WRITE ...,(4) with register 4 = 240 writes the 240-byte block (three FB
// records of 80), and READ ...,(5) reads all of it back: residual count 0, the
// bytes written (the program's RC 0); the host file holds the three records
// as lines.
TEST(MaclibForms, ReadAndWriteTakeTheLengthFromARegister) {
    DataSetStep step("REGLEN");
    const RunResult run = step.run({{"OUT", step.hostFile("out.dat")}});
    EXPECT_NE(run.out.find("RC=0\n"), std::string::npos) << run.out << run.err;
    EXPECT_EQ(step.read("out.dat"), "REGISTER LENGTH RECORD 1\nREGISTER LENGTH RECORD 2\nREGISTER LENGTH RECORD 3\n");
}

// After BLDL, FIND C with MEMB's TTRK (its address in a register) positions at
// MEMB, whose first block is read; a TTR no member has, and the TTR of MEMA
// once a STOW has deleted it, give register 15 = 4 rather than another member.
TEST(MaclibForms, FindByTheTtrBldlGavePositionsAtThatMemberOnly) {
    if (!dataSetToolsBuilt()) GTEST_SKIP() << "tavixds is not built on this branch";
    DataSetStep step("FINDC");
    ASSERT_EQ(step.tavixds({"define", "JOB.LIB", "--po", "--recfm", "FB", "--lrecl", "80", "--blksize", "160"}).status,
              0);
    for (const std::string member : {"MEMA", "MEMB"}) {
        const std::string text = member + " RECORD 1\n" + member + " RECORD 2\n";
        ASSERT_EQ(step.tavixds({"load", "JOB.LIB(" + member + ")", step.hostFile(member + ".txt", text)}).status, 0);
    }
    const std::string out = step.hostFile("out.dat");
    const RunResult run = step.run({{"LIB", "DSN=JOB.LIB,DISP=SHR"},
                                    {"DEL", "DSN=JOB.LIB,DISP=OLD"},
                                    {"SYSUT2", out + ",RECFM=FB,LRECL=80,BLKSIZE=80"}});
    EXPECT_EQ(run.status, 0) << run.out << run.err;
    EXPECT_NE(run.out.find("RC=0\n"), std::string::npos) << run.out << run.err;
    EXPECT_EQ(step.read("out.dat"), fixedRecord("MEMB RECORD 1", 80) + fixedRecord("MEMB RECORD 2", 80));
}

// OPEN TYPE=J takes the JFCB's FB 40/40 into the DCB before it opens: the
// program finds LRECL 40 in the DCB and GETs a 40-byte record.
TEST(MaclibForms, OpenTypeJTakesTheAttributesOfTheJfcb) {
    DataSetStep step("OPENJ");
    const RunResult run = step.run({{"IN", step.hostFile("in.dat", std::string(40, 'J') + "\n" + std::string(40, 'K') + "\n")}});
    EXPECT_NE(run.out.find("RC=0\n"), std::string::npos) << run.out << run.err;
}

} // namespace
