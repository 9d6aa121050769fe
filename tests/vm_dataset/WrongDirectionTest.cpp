// A record request a data set is not open for is the program's error. Through
// a DCB it ends the step as an abend (a line naming the DD and the cause,
// status 255): at the OPEN (S013) for a DCB whose MACRF has no GET or PUT
// routine for the direction opened, at the request (S001) for a READ or
// WRITE, as does a request through a DCB that is not open; the records put
// before are kept and the data set the request named is not touched.
// Through an ACB it is the request's logical error: register 15 = 8, feedback
// code 68, the error exit (none when the ACB is not open).
#include <gtest/gtest.h>

#include <ostream>
#include <string>

#include "DataSetStep.h"

using namespace tavix::test;

namespace {

const std::string kOld = fixedRecord("OLD FIRST", 80) + fixedRecord("OLD SECOND", 80);
const std::string kNew = fixedRecord("NEW FIRST", 80) + fixedRecord("NEW SECOND", 80);

struct WrongDirection {
    const char* name;
    const char* form;     // WRONGDIR's parameter 1: the request it makes
    bool cluster;         // the request is on the cluster of DD KSDS
    int status;
    const char* message;  // in the step's output, or nullptr
    bool workPut;         // DD WORK holds the two records
    const char* absent = nullptr;  // not in the step's output
};
void PrintTo(const WrongDirection& c, std::ostream* out) { *out << c.name; }

const WrongDirection kCases[] = {
    {"GetOnOutput", "G", false, 255, "TAVIX: ABEND=S013 DD WORK: MACRF=(GM) has no routine for OPEN OUTPUT, at X'",
     false},
    {"PutOnInput", "P", false, 255, "TAVIX: ABEND=S013 DD IN: MACRF=(PM) has no routine for OPEN INPUT, at X'", false},
    {"WriteOnInput", "W", false, 255, "TAVIX: ABEND=S001 DD IN: WRITE on a DCB opened for input, at X'", false},
    {"ReadOnOutput", "R", false, 255, "TAVIX: ABEND=S001 DD LIB: READ on a DCB opened for output, at X'", false},
    // A READ through a DCB never opened reaches a system routine with a block no OPEN registered.
    {"ReadNotOpen", "N", false, 255, "4024: INVALID DCB ADDRESS\n", false},
    {"VsamPutOnInput", "V", true, 68, "RC=68\n", false},
    {"VsamEraseOnInput", "E", true, 68, "RC=68\n", false},
    {"VsamGetAfterClose", "C", true, 0,
     "TAVIX: DD KSDS: GET through an ACB that is not open (register 15 = 8, feedback X'44')\n", false},
    // The RPL keeps the request's feedback: SHOWCB FDBK gives it, the ACB open or not.
    {"VsamFeedbackAfterClose", "S", true, 68,
     "TAVIX: DD KSDS: GET through an ACB that is not open (register 15 = 8, feedback X'44')\n", false, "4024"},
    {"VsamGetNeverOpened", "U", true, 68,
     "TAVIX: DD KSDS: GET through an ACB that is not open (register 15 = 8, feedback X'44')\n", false,
     "system program not found"},
    // GET and PUT share the routine field: OPEN stores the one of the direction opened.
    {"PutWithGetAndPutOnOutput", "B", false, 0, nullptr, true},
};

class DataSetWrongDirection : public testing::TestWithParam<WrongDirection> {};

// DD OUT holds the two records put before the request; DD IN and the cluster
// are as they were. An abend's line names where the request returns to.
TEST_P(DataSetWrongDirection, EndsAsTheProgramsErrorAndKeepsTheRecordsPut) {
    if (!dataSetToolsBuilt()) GTEST_SKIP() << "tavixds is not built on this branch";
    const WrongDirection& c = GetParam();
    DataSetStep step("WRONGDIR");
    std::string cluster;
    if (c.cluster) {
        ASSERT_EQ(step.tavixds({"define", "JOB.KSDS", "--ksds", "--keylen", "3", "--keyoff", "0", "--lrecl", "20"})
                      .status,
                  0);
        ASSERT_EQ(step.tavixds({"load", "JOB.KSDS", step.hostFile("load.txt", "010 TEN\n020 TWENTY\n")}).status, 0);
        cluster = step.unloadBinary("JOB.KSDS");
        ASSERT_FALSE(cluster.empty());
    } else {
        ASSERT_EQ(step.tavixds({"define", "JOB.LIB", "--po", "--recfm", "FB", "--lrecl", "80"}).status, 0);
    }
    const std::string attributes = ",RECFM=FB,LRECL=80";
    const RunResult run = step.run({{"OUT", step.hostFile("out.dat", kOld) + attributes},
                                    {"IN", step.hostFile("in.dat", kOld) + attributes},
                                    {"WORK", step.hostFile("work.dat") + attributes},
                                    {"LIB", "DSN=JOB.LIB(MEM),DISP=OLD"},
                                    {"KSDS", "DSN=JOB.KSDS,DISP=OLD"}},
                                   {"--param-text", c.form});
    EXPECT_FALSE(run.timedOut);
    EXPECT_EQ(run.status, c.status) << run.out << run.err;
    if (c.message != nullptr) {
        const std::size_t at = run.out.find(c.message);
        ASSERT_NE(at, std::string::npos) << run.out << run.err;
        if (std::string(c.message).find("ABEND=S") != std::string::npos) {
            const std::string line = run.out.substr(at, run.out.find('\n', at) - at);
            EXPECT_NE(line.find("(WRONGDIR+X'"), std::string::npos) << line;
        }
    }
    if (c.absent != nullptr) {
        EXPECT_EQ(run.out.find(c.absent), std::string::npos) << run.out;
    }
    EXPECT_EQ(step.read("work.dat"), c.workPut ? kNew : "");
    EXPECT_EQ(step.read("out.dat"), kNew);
    EXPECT_EQ(step.read("in.dat"), kOld);
    if (c.cluster) {
        EXPECT_EQ(step.unloadBinary("JOB.KSDS"), cluster);
    }
}

INSTANTIATE_TEST_SUITE_P(Requests, DataSetWrongDirection, testing::ValuesIn(kCases),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace
