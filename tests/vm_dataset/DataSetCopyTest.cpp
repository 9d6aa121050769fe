// Sequential copies through QSAM: COPYMV (move mode) and COPYLC (locate mode)
// copy SYSUT1 to SYSUT2 for each record format, reading to end of data through
// EODAD; the output file is compared byte for byte with the records written out
// by hand. Line data sets (host paths without attributes) lose trailing blanks
// on output and blank-fill short lines on input.
#include <gtest/gtest.h>

#include <string>
#include <tuple>

#include "DataSetStep.h"

using namespace tavix::test;

namespace {

struct CopyCase {
    const char* name;
    std::string input;
    const char* inputAttributes; // appended to the host path of SYSUT1
    const char* outputAttributes;
    std::string expected;
};

const CopyCase kCopyCases[] = {
    {"FixedBlocked80",
     fixedRecord("FIRST CARD", 80) + fixedRecord("SECOND CARD", 80) + fixedRecord("THIRD CARD", 80),
     ",RECFM=FB,LRECL=80,BLKSIZE=800", ",RECFM=FB,LRECL=80,BLKSIZE=800",
     fixedRecord("FIRST CARD", 80) + fixedRecord("SECOND CARD", 80) + fixedRecord("THIRD CARD", 80)},
    {"Fixed10", "ABCDEFGHIJ0123456789", ",RECFM=F,LRECL=10", ",RECFM=F,LRECL=10", "ABCDEFGHIJ0123456789"},
    {"VariableBlocked", variableRecord("HELLO") + variableRecord("WORLD, AGAIN") + variableRecord(""),
     ",RECFM=VB,LRECL=24,BLKSIZE=100", ",RECFM=VB,LRECL=24,BLKSIZE=100",
     variableRecord("HELLO") + variableRecord("WORLD, AGAIN") + variableRecord("")},
    {"Variable", variableRecord("A") + variableRecord("20 BYTES OF DATA....") , ",RECFM=V,LRECL=24",
     ",RECFM=V,LRECL=24", variableRecord("A") + variableRecord("20 BYTES OF DATA....")},
    {"LineToLine", "HELLO   \n\n  INDENTED\nWORLD\n", "", "", "HELLO\n\n  INDENTED\nWORLD\n"},
    {"FixedToLine", "ABC       DEFGHIJKLM", ",RECFM=FB,LRECL=10", "", "ABC\nDEFGHIJKLM\n"},
    {"LineToFixed", "AB\nCDEFG\n", "", ",RECFM=FB,LRECL=10", "AB        CDEFG     "},
};

class DataSetCopy : public testing::TestWithParam<std::tuple<const char*, CopyCase>> {};

TEST_P(DataSetCopy, CopiesEveryRecordToEndOfData) {
    if (!dataSetToolsBuilt()) GTEST_SKIP() << "tavixds is not built on this branch";
    const auto& [program, copy] = GetParam();
    DataSetStep step(program);
    const std::string in = step.hostFile("in.dat", copy.input);
    const std::string out = step.hostFile("out.dat");
    const RunResult run =
        step.run({{"SYSUT1", in + copy.inputAttributes}, {"SYSUT2", out + copy.outputAttributes}});
    EXPECT_EQ(run.status, 0) << run.out << run.err;
    EXPECT_NE(run.out.find("RC=0\n"), std::string::npos) << run.out << run.err;
    EXPECT_EQ(step.read("out.dat"), copy.expected);
}

INSTANTIATE_TEST_SUITE_P(MoveAndLocate, DataSetCopy,
                         testing::Combine(testing::Values("COPYMV", "COPYLC"), testing::ValuesIn(kCopyCases)),
                         [](const auto& info) {
                             return std::string(std::get<0>(info.param)) + "_" + std::get<1>(info.param).name;
                         });

// V records through DCBs that say RECFM=VB (COPYVB): a line data set holds each
// record's data as one line, without its descriptor word, and a line read gets
// a descriptor word built from its length; a CR LF line end is a line end.
TEST(DataSetLineRecords, VariableRecordsLoseAndGetTheirDescriptorWords) {
    if (!dataSetToolsBuilt()) GTEST_SKIP() << "tavixds is not built on this branch";
    const std::string records = variableRecord("AB") + variableRecord("") + variableRecord("CDEFG");
    const struct {
        const char* name;
        std::string input;
        const char* inputAttributes;
        const char* output; // SYSUT2 after the output file's path; "SYSOUT=*" alone
        std::string expected; // the output file, or standard output
    } cases[] = {
        {"LineToVariable", "AB\r\n\nCDEFG\n", "", ",RECFM=VB,LRECL=84", records},
        {"VariableToLine", records, ",RECFM=VB,LRECL=84", "", "AB\n\nCDEFG\n"},
        {"LineToSysout", "AB\n\nCDEFG\n", "", "SYSOUT=*", "AB\n\nCDEFG\nRC=0\n"},
    };
    DataSetStep step("COPYVB");
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string in = step.hostFile(std::string(c.name) + ".in", c.input);
        const std::string out = step.hostFile(std::string(c.name) + ".out");
        const bool sysout = std::string(c.output) == "SYSOUT=*";
        const RunResult run = step.run({{"SYSUT1", in + c.inputAttributes}, {"SYSUT2", sysout ? c.output : out + c.output}});
        EXPECT_EQ(run.status, 0) << run.out << run.err;
        EXPECT_EQ(sysout ? run.out : step.read(std::string(c.name) + ".out"), c.expected) << run.out << run.err;
    }
}

// A cataloged input loaded from text by tavixds (VB: descriptor words added) is
// copied to a new cataloged data set whose DD gives its attributes; tavixds
// unloads what the program wrote.
TEST(DataSetCatalogCopy, CopiesBetweenCatalogedDataSets) {
    if (!dataSetToolsBuilt()) GTEST_SKIP() << "tavixds is not built on this branch";
    DataSetStep step("COPYMV");
    ASSERT_EQ(step.tavixds({"define", "JOB.INPUT", "--ps", "--recfm", "VB", "--lrecl", "24"}).status, 0);
    const std::string text = step.hostFile("in.txt", "FIRST\nSECOND LINE\n");
    const RunResult loaded = step.tavixds({"load", "JOB.INPUT", text});
    ASSERT_EQ(loaded.status, 0) << loaded.out << loaded.err;

    const RunResult run = step.run({{"SYSUT1", "DSN=JOB.INPUT,DISP=SHR"},
                                    {"SYSUT2", "DSN=JOB.OUTPUT,DISP=NEW,DSORG=PS,RECFM=VB,LRECL=24,BLKSIZE=100"}});
    EXPECT_EQ(run.status, 0) << run.out << run.err;
    EXPECT_NE(run.out.find("RC=0\n"), std::string::npos) << run.out;
    EXPECT_EQ(step.unloadBinary("JOB.OUTPUT"), variableRecord("FIRST") + variableRecord("SECOND LINE"));
}

// The other DD forms: a concatenation is read in order, DUMMY reads end at
// once and takes writes without keeping them, SYSOUT=* writes lines to
// standard output (before vm_runner's RC line, at CLOSE).
TEST(DataSetDdForms, ConcatenationDummyAndSysout) {
    if (!dataSetToolsBuilt()) GTEST_SKIP() << "tavixds is not built on this branch";
    DataSetStep step("COPYMV");
    const std::string first = step.hostFile("first.txt", "ONE\nTWO\n");
    const std::string second = step.hostFile("second.txt", "THREE\n");
    struct Case {
        std::string sysut1, sysut2, console;
    };
    const Case cases[] = {
        {first + ";" + second, "SYSOUT=*", "ONE\nTWO\nTHREE\nRC=0\n"},
        {"DUMMY", "SYSOUT=*", "RC=0\n"},
        {first, "DUMMY", "RC=0\n"},
    };
    for (const Case& c : cases) {
        const RunResult run = step.run({{"SYSUT1", c.sysut1}, {"SYSUT2", c.sysut2}});
        EXPECT_EQ(run.status, 0) << c.sysut1 << " -> " << c.sysut2 << ": " << run.err;
        EXPECT_EQ(run.out, c.console) << c.sysut1 << " -> " << c.sysut2;
    }
}

} // namespace
