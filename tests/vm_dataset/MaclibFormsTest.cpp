// The list and execute forms of the macro library's OPEN and CLOSE, run:
// programs/MFORMS.asm opens OUT through the execute form on a list form with
// no DCB in it, writes from a DCB and an area in registers, closes through the
// execute form, opens again for EXTEND with the DCB in a register and closes
// with the DCB in a register; a BSAM WRITE takes its DCB and area from registers.
// Its records are padded to their length with the location counter.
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

} // namespace
