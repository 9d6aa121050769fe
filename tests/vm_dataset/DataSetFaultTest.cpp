// Faults a batch program meets on data sets: record lengths that do not fit
// (SYNAD, or the abend of the request), missing DDs, invalid names,
// data sets locked for output, and addresses outside storage.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "DataSetStep.h"
#include "host/Lorn.h"
#include "host/Vexa.h"

using namespace tavix::test;

namespace {

struct RecordFault {
    const char* name;
    const char* request;  // BADREC parameter 1: P + descriptor word, or G
    const char* synad;    // Y: SYNAD exits kept, N: cleared
    std::string input;    // SYSUT1
    const char* inputAttributes;
    int status;
    const char* runnerText; // in vm_runner's output
    std::string written;    // SYSUT2 afterwards (VB, LRECL 24)
};

// A record of 30 bytes by its descriptor word, above the LRECL of 24.
const std::string kLongRecord = std::string("\x00\x1E\x00\x00", 4) + "0123456789ABCDEFGHIJKLMNOP";

const RecordFault kRecordFaults[] = {
    {"PutFits", "50000C0000", "Y", "", "", 0, "RC=0\n", variableRecord("RD DATA ")},
    {"PutDescriptorBelowFour", "5000030000", "Y", "", "", 12, "RC=12\n", ""},
    {"PutDescriptorAboveLrecl", "5000190000", "Y", "", "", 12, "RC=12\n", ""},
    {"PutWithoutSynad", "5000030000", "N", "", "", 255,
     "TAVIX: ABEND=S002 DD SYSUT2: PUT of 3 bytes: a record whose descriptor word gives a length outside 4 to LRECL 24",
     ""},
    {"GetRecordAboveLrecl", "47", "Y", kLongRecord, ",RECFM=VB,LRECL=24", 12, "RC=12\n", ""},
    {"GetWithoutSynad", "47", "N", kLongRecord, ",RECFM=VB,LRECL=24", 255, "TAVIX: ABEND=S002 DD SYSUT1: GET: ", ""},
    // A line data set's records are 80 bytes: a longer line does not fit.
    {"GetLineAboveLrecl", "47", "Y", std::string(81, 'X') + "\n", "", 12, "RC=12\n", ""},
};

class DataSetRecordFault : public testing::TestWithParam<RecordFault> {};

TEST_P(DataSetRecordFault, NeverMovesARecordThatDoesNotFit) {
    if (!dataSetToolsBuilt()) GTEST_SKIP() << "tavixds is not built on this branch";
    const RecordFault& fault = GetParam();
    DataSetStep step("BADREC");
    const std::string in = step.hostFile("in.dat", fault.input);
    const std::string out = step.hostFile("out.dat");
    const RunResult run = step.run({{"SYSUT1", in + fault.inputAttributes}, {"SYSUT2", out + ",RECFM=VB,LRECL=24"}},
                                   {"--param-hex", fault.request, "--param-text", fault.synad});
    EXPECT_EQ(run.status, fault.status) << run.out << run.err;
    EXPECT_NE((run.out + run.err).find(fault.runnerText), std::string::npos) << run.out << run.err;
    EXPECT_EQ(run.out.find("[ASSERT]"), std::string::npos) << run.out;
    EXPECT_EQ(step.read("out.dat"), fault.written);
}

INSTANTIATE_TEST_SUITE_P(Lengths, DataSetRecordFault, testing::ValuesIn(kRecordFaults),
                         [](const auto& info) { return std::string(info.param.name); });

// A missing DD fails its OPEN with message 4005; a data set open for output is
// locked against a second DCB of the same step (message 4007); once the first
// is closed the same second DCB opens, a failed OPEN leaving nothing behind.
TEST(DataSetOpenFailure, MissingDdAndLockedDataSetFailOnlyTheirOpen) {
    if (!dataSetToolsBuilt()) GTEST_SKIP() << "tavixds is not built on this branch";
    DataSetStep step("OPENS");
    ASSERT_EQ(step.tavixds({"define", "JOB.LOCKED", "--ps", "--recfm", "FB", "--lrecl", "80"}).status, 0);
    const RunResult run = step.run({{"LOCK1", "DSN=JOB.LOCKED,DISP=OLD"}, {"LOCK2", "DSN=JOB.LOCKED,DISP=OLD"}});
    EXPECT_EQ(run.status, 0) << run.out << run.err;
    EXPECT_NE(run.out.find("RC=0\n"), std::string::npos) << "failed at step: " << run.out << run.err;
    EXPECT_NE((run.out + run.err).find("DD NOT FOUND IN SVC 19. DDNAME(NODD)"), std::string::npos) << run.out;
    EXPECT_NE((run.out + run.err).find("DATASET IS CLOSED WITH LOCK ERROR IN SVC 19. DDNAME(LOCK2)"),
              std::string::npos)
        << run.out;
    EXPECT_EQ(step.unloadBinary("JOB.LOCKED"), fixedRecord("WRITTEN AFTER THE LOCK WENT", 80));
}

std::set<std::string> filesUnder(const std::string& root) {
    std::set<std::string> files;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(root))
        if (entry.path().filename().string().rfind("catalog.db", 0) != 0 &&
            entry.path().parent_path().filename() != "locks")
            files.insert(entry.path().string());
    return files;
}

// Invalid data-set and member names fail the OPEN (RC 8) and make no file.
TEST(DataSetOpenFailure, InvalidNamesReachNoFile) {
    if (!dataSetToolsBuilt()) GTEST_SKIP() << "tavixds is not built on this branch";
    DataSetStep step("COPYMV");
    ASSERT_EQ(step.tavixds({"define", "JOB.LIB", "--po", "--recfm", "FB", "--lrecl", "80"}).status, 0);
    const std::set<std::string> before = filesUnder(step.root());
    const std::string in = step.hostFile("in.txt", "A LINE\n");
    for (const char* dd : {"DSN=JOB..OUT,DISP=NEW,DSORG=PS,RECFM=FB,LRECL=80",
                           "DSN=../../ESCAPE,DISP=NEW,DSORG=PS,RECFM=FB,LRECL=80",
                           "DSN=1JOB.OUT,DISP=NEW,DSORG=PS,RECFM=FB,LRECL=80",
                           "DSN=JOB.NINECHARS.OUT,DISP=NEW,DSORG=PS,RECFM=FB,LRECL=80",
                           "DSN=JOB.LIB(MEMBER123),DISP=OLD", "DSN=JOB.LIB(../X),DISP=OLD"}) {
        const RunResult run = step.run({{"SYSUT1", in}, {"SYSUT2", dd}});
        EXPECT_EQ(run.status, 8) << dd << ": " << run.out << run.err;
        EXPECT_NE(run.out.find("RC=8\n"), std::string::npos) << dd << ": " << run.out << run.err;
    }
    EXPECT_EQ(filesUnder(step.root()), before);
    EXPECT_FALSE(std::filesystem::exists(step.dir().path() / "ESCAPE"));
}

// An OPEN list entry or a DECB naming a DCB outside storage ends the run with
// the protection message, as the program's abend S0C4.
TEST(DataSetOpenFailure, AddressesOutsideStorageEndTheRun) {
    if (!dataSetToolsBuilt()) GTEST_SKIP() << "tavixds is not built on this branch";
    DataSetStep step("WILD");
    const std::string out = step.hostFile("out.dat");
    for (const char* form : {"O", "D"}) {
        const RunResult run = step.run({{"SYSUT2", out + ",RECFM=FB,LRECL=80"}}, {"--param-text", form});
        EXPECT_EQ(run.status, 0xC4) << form << ": " << run.out << run.err; // the program's abend S0C4
        EXPECT_NE(run.out.find("TAVIX: TRYING TO ACCESS PROTECTED ADDRESS = [2147479552]"), std::string::npos)
            << form << ": " << run.out << run.err;
        EXPECT_NE(run.out.find(" IEF450I - ABEND=S0C4\n"), std::string::npos) << form << ": " << run.out;
    }
}

// Records a program was told are written survive an ABEND before CLOSE, on
// a host file and on a new cataloged data set; the step ends with the code.
TEST(DataSetAbend, RecordsPutBeforeAnAbendAreKept) {
    if (!dataSetToolsBuilt()) GTEST_SKIP() << "tavixds is not built on this branch";
    DataSetStep step("ABENDW");
    const std::string records = fixedRecord("BEFORE", 10) + fixedRecord("THE ABEND", 10);
    const RunResult onHost = step.run({{"SYSUT2", step.hostFile("out.dat") + ",RECFM=FB,LRECL=10"}});
    EXPECT_EQ(onHost.status, 100) << onHost.out << onHost.err;
    EXPECT_NE(onHost.out.find("- ABEND=U100"), std::string::npos) << onHost.out;
    EXPECT_EQ(step.read("out.dat"), records);

    const RunResult cataloged = step.run({{"SYSUT2", "DSN=JOB.ABEND,DISP=NEW,DSORG=PS,RECFM=FB,LRECL=10"}});
    EXPECT_EQ(cataloged.status, 100) << cataloged.out << cataloged.err;
    EXPECT_EQ(step.unloadBinary("JOB.ABEND"), records);
}

// A GET past the last record of a DCB without EODAD ends the step there like
// a system abend: a message naming the DD and the address, status 255; the
// records written before are kept as an abend keeps them.
TEST(DataSetAbend, AGetPastTheEndWithoutEodadEndsTheStep) {
    if (!dataSetToolsBuilt()) GTEST_SKIP() << "tavixds is not built on this branch";
    DataSetStep step("NOEOD");
    const RunResult run =
        step.run({{"IN", step.hostFile("in.txt", "FIRST\nSECOND\n")}, {"OUT", step.hostFile("out.txt")}});
    EXPECT_FALSE(run.timedOut);
    EXPECT_EQ(run.status, 255) << run.out << run.err;
    EXPECT_NE(run.out.find("TAVIX: end of data on DD IN and no EODAD exit, at X'"), std::string::npos) << run.out;
    EXPECT_NE(run.out.find("(NOEOD+X'"), std::string::npos) << run.out;
    EXPECT_EQ(step.read("out.txt"), "FIRST\nSECOND\n");
}

// This test process opens the data set for output through the host layer;
// the step, another process, then finds it locked (message 4007, OPEN RC 8)
// until the test closes it.
TEST(DataSetOpenFailure, DataSetOpenInAnotherProcessIsLocked) {
    if (!dataSetToolsBuilt()) GTEST_SKIP() << "tavixds is not built on this branch";
    DataSetStep step("COPYMV");
    ASSERT_EQ(step.tavixds({"define", "JOB.SHARED", "--ps", "--recfm", "FB", "--lrecl", "80"}).status, 0);
    setenv("TAVIX_DSROOT", step.root().c_str(), 1);
    setenv("DD_HOLDER", "DSN=JOB.SHARED,DISP=OLD", 1);
    ASSERT_GE(lorn_initialize(), 0);
    ASSERT_GE(vexa_batch_initialize(3), 0);
    const int handle = lorn_get("HOLDER");
    ASSERT_GE(handle, 0);
    const int fd = vexa_batch_open(lorn_get_dcbs(handle), VEXA_OPEN_SEQUENTIAL | VEXA_OPEN_OUTPUT);
    ASSERT_GE(fd, 0);

    const std::map<std::string, std::string> dds = {{"SYSUT1", step.hostFile("in.txt", "SHARED AT LAST\n")},
                                                    {"SYSUT2", "DSN=JOB.SHARED,DISP=OLD"}};
    const RunResult locked = step.run(dds);
    EXPECT_EQ(locked.status, 8) << locked.out << locked.err;
    EXPECT_NE(locked.out.find("RC=8\n"), std::string::npos) << locked.out << locked.err;
    EXPECT_NE((locked.out + locked.err).find("DATASET IS CLOSED WITH LOCK ERROR IN SVC 19. DDNAME(SYSUT2)"),
              std::string::npos)
        << locked.out << locked.err;

    EXPECT_EQ(vexa_batch_close(fd, 0), 0);
    lorn_discard(handle);
    const RunResult released = step.run(dds);
    EXPECT_NE(released.out.find("RC=0\n"), std::string::npos) << released.out << released.err;
    EXPECT_EQ(step.unloadBinary("JOB.SHARED"), fixedRecord("SHARED AT LAST", 80));
}

// FORMATS opens DD OUT for output with a VB 84, an FB 100 and an FB 80 DCB in
// turn: an open whose record format or fixed length disagrees with the
// catalog's fails (RC 8, a message naming both) and writes nothing; the data
// set holds the record of the last open that agreed.
struct FormatCase {
    const char* name;
    std::vector<std::string> define;  // tavixds define JOB.OUT <define>
    int refused;  // the program's return code: which opens were refused
    const char* message;
    std::string written;  // unload --binary afterwards
};

const FormatCase kFormatCases[] = {
    {"FixedEighty", {"--recfm", "FB", "--lrecl", "80"}, 3,
     "TAVIX: DD OUT: record format VB of the DCB disagrees with FB of data set JOB.OUT",
     fixedRecord("FB 80 RECORD", 80)},
    {"FixedHundred", {"--recfm", "FB", "--lrecl", "100"}, 5,
     "TAVIX: DD OUT: LRECL 80 of the DCB disagrees with LRECL 100 of data set JOB.OUT",
     fixedRecord("FB 100 RECORD", 100)},
    {"Variable", {"--recfm", "VB", "--lrecl", "84"}, 6,
     "TAVIX: DD OUT: record format FB of the DCB disagrees with VB of data set JOB.OUT",
     variableRecord("VB RECORD ")},
};

class DataSetFormat : public testing::TestWithParam<FormatCase> {};

TEST_P(DataSetFormat, OutputInAnotherRecordFormatIsRefusedAtOpen) {
    if (!dataSetToolsBuilt()) GTEST_SKIP() << "tavixds is not built on this branch";
    const FormatCase& c = GetParam();
    DataSetStep step("FORMATS");
    std::vector<std::string> define = {"define", "JOB.OUT", "--ps"};
    define.insert(define.end(), c.define.begin(), c.define.end());
    ASSERT_EQ(step.tavixds(define).status, 0);
    const RunResult run = step.run({{"OUT", "DSN=JOB.OUT,DISP=OLD"}});
    EXPECT_EQ(run.status, c.refused) << run.out << run.err;
    EXPECT_NE((run.out + run.err).find(c.message), std::string::npos) << run.out << run.err;
    EXPECT_EQ(step.unloadBinary("JOB.OUT"), c.written);
    EXPECT_EQ(step.tavixds({"print", "JOB.OUT"}).status, 0);
}

INSTANTIATE_TEST_SUITE_P(Catalog, DataSetFormat, testing::ValuesIn(kFormatCases),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace
