// Every OPEN option against each MACRF, end to end: programs/OPENOPT.asm,
// compiled by tavix with samples/maclib, PUTs a record to DD REPORT, opens DD
// DATA (three records) through a DCB of the MACRF with the option, and makes
// one PUT through it. QSAM takes OUTIN as OUTPUT, INOUT and UPDAT as INPUT;
// GET and PUT share one routine field, so a PUT through a DCB that holds the
// GET routine reads. A MACRF without a routine for the direction opened, or
// one OPEN does not serve, ends the step at the OPEN as ABEND S013: DD DATA
// untouched, the report already put kept. An option that only reads opens
// DATA while another process holds it for writing.
#include <gtest/gtest.h>

#include <filesystem>
#include <iterator>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "DataSetStep.h"
#include "HeldDataSet.h"
#include "support/OtherUsers.h"
#include "support/ProgramRunner.h"
#include "support/VmRunnerRun.h"
#include "support/TempDir.h"

using namespace tavix::test;

namespace {

const std::string kOld = fixedRecord("OLD FIRST", 80) + fixedRecord("OLD SECOND", 80) + fixedRecord("OLD THIRD", 80);
const std::string kNew = fixedRecord("NEW RECORD", 80);
const std::string kBefore = fixedRecord("REPORT BEFORE", 80);

enum class Outcome {
    Reads,     // the PUT read the first record; DATA as it was
    Replaces,  // DATA holds the record put
    Appends,   // DATA holds its records and the record put
    NoRoutine, // ABEND S013: the MACRF has no routine for the direction opened
    Unserved,  // ABEND S013: OPEN does not serve the MACRF
};
constexpr Outcome R = Outcome::Reads, W = Outcome::Replaces, A = Outcome::Appends, N = Outcome::NoRoutine,
                  U = Outcome::Unserved;

struct Option {
    const char* letter; // OPENOPT's second character
    const char* name;
};
constexpr Option kOptions[] = {{"I", "INPUT"}, {"O", "OUTPUT"}, {"E", "EXTEND"},
                               {"N", "INOUT"}, {"T", "OUTIN"},  {"U", "UPDAT"}};

struct MacrfRow {
    const char* name;
    const char* dcb;   // OPENOPT's first character
    const char* macrf; // as the DCB macro and the OPEN line write it
    Outcome byOption[std::size(kOptions)];
};
void PrintTo(const MacrfRow& row, std::ostream* out) { *out << row.name; }

//                            INPUT OUTPUT EXTEND INOUT OUTIN UPDAT
const MacrfRow kRows[] = {
    {"GetMove", "G", "(GM)", {R, N, N, R, N, R}},
    {"PutMove", "P", "(PM)", {N, W, A, N, W, N}},
    {"GetAndPutMove", "B", "(GM,PM)", {R, W, A, R, W, R}},
    {"GetAndPutLocate", "L", "(GL,PL)", {U, U, U, U, U, U}},
    {"ReadAndWrite", "R", "(R,W)", {U, U, U, U, U, U}},
    {"GetLocatePutMove", "X", "(GL,PM)", {U, U, U, U, U, U}},
    {"GetMovePutLocate", "Y", "(GM,PL)", {U, U, U, U, U, U}},
};

class OpenOption : public testing::TestWithParam<MacrfRow> {};

// Runs OPENOPT for each option of `row` and checks every outcome (one wrong
// option does not hide the others). With `held`, DD DATA is a file another
// process holds for writing: an option that reads runs as before, one that
// writes fails its OPEN (register 15 = 8), DATA untouched.
void checkRow(const MacrfRow& row, bool held) {
    DataSetStep step("OPENOPT");
    const std::string heldFile = step.hostFile("held.dat", kOld);
    std::unique_ptr<HeldDataSet> holder;
    if (held) holder = std::make_unique<HeldDataSet>(step.root(), heldFile);
    for (std::size_t i = 0; i < std::size(kOptions); ++i) {
        const Option& option = kOptions[i];
        const Outcome outcome = row.byOption[i];
        SCOPED_TRACE(option.name);
        const std::string data = held ? "held.dat" : std::string("data-") + option.letter + ".dat";
        const std::string report = std::string("report-") + option.letter + ".dat";
        const std::string attributes = ",RECFM=FB,LRECL=80";
        const RunResult run = step.run({{"DATA", (held ? heldFile : step.hostFile(data, kOld)) + attributes},
                                        {"REPORT", step.hostFile(report) + attributes}},
                                       {"--param-text", std::string(row.dcb) + option.letter});
        EXPECT_FALSE(run.timedOut);
        if (outcome == Outcome::NoRoutine || outcome == Outcome::Unserved) {
            EXPECT_EQ(run.status, 255) << run.out << run.err;
            const std::string macrf = std::string("MACRF=") + row.macrf;
            const std::string cause = outcome == Outcome::NoRoutine ? macrf + " has no routine for OPEN " + option.name
                                                                    : "not supported " + macrf;
            const std::string line = "TAVIX: ABEND=S013 DD DATA: " + cause + ", at X'";
            const std::size_t at = run.out.find(line);
            EXPECT_NE(at, std::string::npos) << line << "\n" << run.out << run.err;
            if (at != std::string::npos) {
                EXPECT_NE(run.out.substr(at, run.out.find('\n', at) - at).find("(OPENOPT+X'"), std::string::npos)
                    << run.out;
            }
            EXPECT_EQ(step.read(data), kOld) << "DATA untouched";
            EXPECT_EQ(step.read(report), kBefore) << "the record put before the OPEN kept";
            continue;
        }
        if (held && outcome != Outcome::Reads) {
            EXPECT_EQ(run.status, 8) << run.out << run.err;
            EXPECT_NE(run.out.find(lockedOpenLine("DATA")), std::string::npos) << run.out;
            EXPECT_EQ(step.read(data), kOld) << "DATA untouched";
            EXPECT_EQ(step.read(report), kBefore);
            continue;
        }
        EXPECT_EQ(run.status, 0) << run.out << run.err;
        EXPECT_EQ(step.read(data), outcome == Outcome::Reads      ? kOld
                                   : outcome == Outcome::Replaces ? kNew
                                                                  : kOld + kNew);
        EXPECT_EQ(step.read(report), kBefore + (outcome == Outcome::Reads ? fixedRecord("OLD FIRST", 80) : kNew));
    }
}

TEST_P(OpenOption, EachOptionReadsWritesOrEndsTheStepAtTheOpen) { checkRow(GetParam(), false); }

// The MACRFs OPEN serves: OPEN refuses the others whatever holds DATA.
std::vector<MacrfRow> servedRows() {
    std::vector<MacrfRow> rows;
    for (const MacrfRow& row : kRows)
        if (row.byOption[0] != Outcome::Unserved) rows.push_back(row);
    return rows;
}

class OpenOptionHeld : public testing::TestWithParam<MacrfRow> {};

TEST_P(OpenOptionHeld, AnOptionThatOnlyReadsOpensADataSetAnotherStepWrites) { checkRow(GetParam(), true); }

INSTANTIATE_TEST_SUITE_P(Macrf, OpenOptionHeld, testing::ValuesIn(servedRows()),
                         [](const auto& info) { return std::string(info.param.name); });

INSTANTIATE_TEST_SUITE_P(Macrf, OpenOption, testing::ValuesIn(kRows),
                         [](const auto& info) { return std::string(info.param.name); });

// OUTIN is OUTPUT for the disposition too: DISP=MOD extends, DISP=OLD replaces.
TEST(OpenOptionDisposition, OutinExtendsADispModDataSetAsOutputDoes) {
    if (!dataSetToolsBuilt()) GTEST_SKIP() << "tavixds is not built on this branch";
    for (const std::string disp : {"MOD", "OLD"}) {
        SCOPED_TRACE(disp);
        DataSetStep step("OPENOPT");
        ASSERT_EQ(step.tavixds({"define", "JOB.SEQ", "--ps", "--recfm", "FB", "--lrecl", "80"}).status, 0);
        ASSERT_EQ(step.tavixds({"load", "JOB.SEQ", step.hostFile("load.txt", "OLD FIRST\nOLD SECOND\nOLD THIRD\n")})
                      .status,
                  0);
        const RunResult run = step.run({{"DATA", "DSN=JOB.SEQ,DISP=" + disp},
                                        {"REPORT", step.hostFile("report.dat") + ",RECFM=FB,LRECL=80"}},
                                       {"--param-text", "BT"});
        EXPECT_EQ(run.status, 0) << run.out << run.err;
        EXPECT_EQ(step.unloadBinary("JOB.SEQ"), disp == "MOD" ? kOld + kNew : kNew);
    }
}

// The DCB macro warns (MNOTE 4, the program still assembles) of exactly the
// MACRFs OPEN refuses.
TEST(OpenOptionMacro, TheDcbMacroWarnsOfEveryMacrfOpenDoesNotServe) {
    TempDir dir;
    dir.write("OPENOPT.asm", readFile(std::string(TAVIX_DATASET_PROGRAMS) + "/OPENOPT.asm"));
    RunOptions options;
    options.workDir = dir.path();
    options.env = {{"TAVIX_HOME", std::string(TAVIX_BUILD_DIR)},
                   {"TAVIX_MACLIB", std::string(TAVIX_SOURCE_DIR) + "/samples/maclib"},
                   {"TAVIX_LOG", std::nullopt}};
    const RunResult compiled = runProgram(builtProgram("tavix"), {"OPENOPT.asm"}, options);
    ASSERT_EQ(compiled.status, 0) << compiled.out << compiled.err;
    for (const MacrfRow& row : kRows) {
        SCOPED_TRACE(row.macrf);
        const bool warned = compiled.out.find(std::string("[MNOTE : 4,DCB DATA: OPEN REFUSES MACRF=") + row.macrf +
                                              " (ABEND S013)]\n") != std::string::npos;
        EXPECT_EQ(warned, row.byOption[0] == Outcome::Unserved) << compiled.out;
    }
}

} // namespace

namespace {

// A DCB that only reads, whatever the option, opens a file its user may only
// read; one that may write under the option fails its OPEN (register 15 = 8).
// The steps run as user nobody over a file of root's, mode 0444.
TEST(OpenOptionReadOnlyFile, ADcbThatOnlyReadsOpensAFileItsUserMayOnlyRead) {
    if (const std::string cannot = othersCannotRun(); !cannot.empty()) GTEST_SKIP() << cannot;
    const struct {
        const char* program;
        const char* param;
        int status;
        bool reads;  // the report holds the first record after BEFORE
    } cases[] = {
        {"OPENOPT", "GN", 0, true},   {"OPENOPT", "BN", 0, true},    {"OPENOPT", "GU", 0, true},
        {"OPENOPT", "BT", 8, false},  {"BSAMOPT", "RNR.", 0, true},  {"BSAMOPT", "RUR.", 0, true},
        {"BSAMOPT", "BURW.", 8, false},
    };
    const DataSetStep queued("OPENOPT");
    const DataSetStep basic("BSAMOPT");
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        const auto& c = cases[i];
        SCOPED_TRACE(std::string(c.program) + " " + c.param);
        const DataSetStep& step = std::string(c.program) == "OPENOPT" ? queued : basic;
        const std::string dataName = "data-" + std::to_string(i) + ".dat";
        const std::string reportName = "report-" + std::to_string(i) + ".dat";
        const std::string data = step.hostFile(dataName, kOld);
        const std::string report = step.hostFile(reportName);
        openToAll(step.dir().path());
        std::filesystem::permissions(data, std::filesystem::perms::owner_read | std::filesystem::perms::group_read |
                                               std::filesystem::perms::others_read);
        const std::string attributes = ",RECFM=FB,LRECL=80";
        const RunResult run = runProgram(
            findInPath("setpriv"), asUser(kNobody, {c.program, "--param-text", c.param}),
            vmRunnerOptions(step.dir().path().string(), {{"TAVIX_DSROOT", step.root()},
                                                         {"DD_DATA", data + attributes},
                                                         {"DD_REPORT", report + attributes}}));
        EXPECT_EQ(run.status, c.status) << run.out << run.err;
        EXPECT_EQ(step.read(dataName), kOld);
        EXPECT_EQ(step.read(reportName), kBefore + (c.reads ? fixedRecord("OLD FIRST", 80) : ""));
    }
}

} // namespace
