// The README's sample step: samples/SALESRPT.asm totals samples/SALES.txt and
// writes its report to the console (SYSOUT=*) and to a cataloged data set.
#include <gtest/gtest.h>

#include <string>

#include "DataSetStep.h"

using namespace tavix::test;

namespace {

// Expected report without trailing blanks, the one source for both outputs checked below; the
// total line must stay the sum of the four amounts: 1,250 + 375 + 12,000 + 80 = 13,705.
const char* const kReport[] = {
    "REGION    PRODUCT       AMOUNT", "NORTH     WIDGETS        1,250", "SOUTH     WIDGETS          375",
    "EAST      GADGETS       12,000", "WEST      GADGETS           80", "TOTAL                   13,705",
};

TEST(SampleReport, TotalsTheSalesOnTheConsoleAndInTheCatalog) {
    if (!dataSetToolsBuilt()) GTEST_SKIP() << "tavixds is not built on this branch";
    const std::string samples = std::string(TAVIX_SOURCE_DIR) + "/samples";
    DataSetStep step("SALESRPT", samples);
    ASSERT_EQ(step.tavixds({"define", "SALES.REPORT", "--ps", "--recfm", "FB", "--lrecl", "80"}).status, 0);
    const RunResult run = step.run(
        {{"SALES", samples + "/SALES.txt"}, {"REPORT", "SYSOUT=*"}, {"SUMMARY", "DSN=SALES.REPORT,DISP=OLD"}});
    EXPECT_EQ(run.status, 0) << run.out << run.err;
    std::string console, cataloged;
    // The same lines take two shapes: newline-ended text on the console, and 80-byte records with
    // no separator in the data set, so six lines make 480 bytes.
    for (const char* line : kReport) {
        console += std::string(line) + "\n";
        cataloged += fixedRecord(line, 80);
    }
    // Compared whole, so any extra message on standard output fails the test.
    EXPECT_EQ(run.out, console + "RC=0\n");
    EXPECT_EQ(step.unloadBinary("SALES.REPORT"), cataloged);
}

} // namespace
