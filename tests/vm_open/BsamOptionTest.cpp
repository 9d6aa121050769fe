// Every OPEN option against each BSAM MACRF, end to end: programs/BSAMOPT.asm,
// compiled by tavix with samples/maclib, opens DD DATA (three records)
// through a DCB of (R), (W) or (RP,WP) that gives no record format, length or
// block size, and makes the READs and WRITEs of one record each that a row
// names. OUTIN is output (DISP=MOD extends) whose READs meet the end of
// data, INOUT starts as input (a WRITE after READs ends the data set after
// it), UPDAT as input (a WRITE rewrites the block last READ in place); a DCB
// without a request for the direction
// OPEN starts in ends the step at the OPEN as ABEND S013, DATA untouched. Each
// row runs on a host file of lines, an FB host file and a cataloged FB data
// set opened DISP=MOD, and on an FB host file another process holds for
// writing: a row that opens DATA only for reading runs as before, one that
// would write fails its OPEN (register 15 = 8), DATA untouched.
#include <gtest/gtest.h>

#include <iterator>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "DataSetStep.h"
#include "HeldDataSet.h"

using namespace tavix::test;

namespace {

using Records = std::vector<std::string>;
const Records kOld = {"OLD FIRST", "OLD SECOND", "OLD THIRD"};
const Records kNew = {"NEW RECORD"};

struct Row {
    const char* name;
    const char* dcb;     // BSAMOPT's first character
    const char* macrf;   // as the DCB macro and the S013 line write it
    const char* option;  // BSAMOPT's second character
    const char* optionName;
    const char* requests;  // BSAMOPT's requests
    const char* abend;     // the abend line after "DD DATA: ", or nullptr
    bool writes;           // the option opens DATA for writing
    Records data;          // DATA's records afterwards
    bool replaces;         // data replaced DATA: a DISP=MOD data set keeps its records before them
    Records read;          // the records READ (put to REPORT after BEFORE)
};

std::string noRoutine(const char* macrf, const char* option) {
    return std::string("ABEND=S013 DD DATA: MACRF=") + macrf + " has no routine for OPEN " + option;
}

const Records kOldThenNew = {"OLD FIRST", "OLD SECOND", "OLD THIRD", "NEW RECORD"};
const Row kRows[] = {
    {"ReadInput", "R", "(R)", "I", "INPUT", "R.", nullptr, false, kOld, false, {"OLD FIRST"}},
    {"ReadOutput", "R", "(R)", "O", "OUTPUT", "R.", "S013", false, kOld, false, {}},
    {"ReadExtend", "R", "(R)", "E", "EXTEND", "R.", "S013", false, kOld, false, {}},
    {"ReadInout", "R", "(R)", "N", "INOUT", "R.", nullptr, false, kOld, false, {"OLD FIRST"}},
    {"ReadOutin", "R", "(R)", "T", "OUTIN", "R.", "S013", false, kOld, false, {}},
    {"ReadUpdat", "R", "(R)", "U", "UPDAT", "RR.", nullptr, false, kOld, false, {"OLD FIRST", "OLD SECOND"}},
    {"WriteInput", "W", "(W)", "I", "INPUT", "W.", "S013", false, kOld, false, {}},
    {"WriteOutput", "W", "(W)", "O", "OUTPUT", "W.", nullptr, true, kNew, true, {}},
    {"WriteExtend", "W", "(W)", "E", "EXTEND", "W.", nullptr, true, kOldThenNew, false, {}},
    {"WriteInout", "W", "(W)", "N", "INOUT", "W.", "S013", false, kOld, false, {}},
    {"WriteOutin", "W", "(W)", "T", "OUTIN", "W.", nullptr, true, kNew, true, {}},
    {"WriteUpdat", "W", "(W)", "U", "UPDAT", "W.", "S013", false, kOld, false, {}},
    {"BothInput", "B", "(RP,WP)", "I", "INPUT", "RW.", "ABEND=S001 DD DATA: WRITE on a DCB opened for input",
     false, kOld, false, {"OLD FIRST"}},
    {"BothOutput", "B", "(RP,WP)", "O", "OUTPUT", "W.", nullptr, true, kNew, true, {}},
    {"BothExtend", "B", "(RP,WP)", "E", "EXTEND", "W.", nullptr, true, kOldThenNew, false, {}},
    {"BothInout", "B", "(RP,WP)", "N", "INOUT", "RW.", nullptr, true, {"OLD FIRST", "NEW RECORD"}, false,
     {"OLD FIRST"}},
    // OUTIN is output and input: a READ after the last block written meets the end of data.
    {"BothOutin", "B", "(RP,WP)", "T", "OUTIN", "WRW.", nullptr, true, {"NEW RECORD", "NEW RECORD"}, true,
     {"END OF DATA"}},
    {"BothUpdat", "B", "(RP,WP)", "U", "UPDAT", "RRW.", nullptr, true, {"OLD FIRST", "NEW RECORD", "OLD THIRD"},
     false, {"OLD FIRST", "OLD SECOND"}},
    {"BothUpdatWithoutRead", "B", "(RP,WP)", "U", "UPDAT", "W.",
     "ABEND=S001 DD DATA: WRITE in update with no block READ to rewrite", true, kOld, false, {}},
    {"ReadThenGet", "R", "(R)", "I", "INPUT", "RG.",
     "ABEND=S001 DD DATA: GET or PUT on a DCB opened for READ and WRITE (BSAM): its routine serves READ and WRITE",
     false, kOld, false, {"OLD FIRST"}},
    {"ReadThenABadDecb", "R", "(R)", "I", "INPUT", "RX.",
     "ABEND=S001 DD DATA: a DECB of request type X'00', which names no READ or WRITE", false, kOld, false,
     {"OLD FIRST"}},
};

enum class Storage { Lines, FixedHostFile, Cataloged, HeldFixedHostFile };
struct StorageCase {
    const char* name;
    Storage storage;
};
void PrintTo(const StorageCase& c, std::ostream* out) { *out << c.name; }

std::string fixedRecords(const Records& records) {
    std::string bytes;
    for (const std::string& record : records) bytes += fixedRecord(record, 80);
    return bytes;
}

std::string lines(const Records& records) {
    std::string text;
    for (const std::string& record : records) text += record + "\n";
    return text;
}

// The abend line the row expects, empty for none.
std::string abendLine(const Row& row) {
    if (row.abend == nullptr) return "";
    const std::string what = std::string(row.abend) == "S013" ? noRoutine(row.macrf, row.optionName) : row.abend;
    return "TAVIX: " + what + ", at X'";
}

class BsamOption : public testing::TestWithParam<StorageCase> {};

TEST_P(BsamOption, EachMacrfReadsWritesOrEndsTheStepAsTheOptionSays) {
    const Storage storage = GetParam().storage;
    if (storage == Storage::Cataloged && !dataSetToolsBuilt()) GTEST_SKIP() << "tavixds is not built on this branch";
    DataSetStep step("BSAMOPT");
    const bool lineData = storage == Storage::Lines;
    const bool mod = storage == Storage::Cataloged;
    const std::string held = step.hostFile("held.dat", fixedRecords(kOld));
    std::unique_ptr<HeldDataSet> holder;
    if (storage == Storage::HeldFixedHostFile) holder = std::make_unique<HeldDataSet>(step.root(), held);
    for (std::size_t index = 0; index < std::size(kRows); ++index) {
        const Row& row = kRows[index];
        SCOPED_TRACE(row.name);
        // OPEN refuses on the MACRF before the data set is touched: once on a host file, once cataloged.
        const bool refused = row.abend != nullptr && std::string(row.abend) == "S013";
        if (refused && (storage == Storage::Lines || storage == Storage::HeldFixedHostFile)) continue;
        const std::string file = std::string("data-") + row.name + ".dat";
        const std::string report = std::string("report-") + row.name + ".dat";
        const std::string dsname = "JOB.ROW" + std::to_string(index);
        std::string dd;
        switch (storage) {
        case Storage::Lines: dd = step.hostFile(file, lines(kOld)); break;
        case Storage::FixedHostFile: dd = step.hostFile(file, fixedRecords(kOld)) + ",RECFM=FB,LRECL=80"; break;
        case Storage::HeldFixedHostFile: dd = held + ",RECFM=FB,LRECL=80"; break;
        case Storage::Cataloged:
            ASSERT_EQ(step.tavixds({"define", dsname, "--ps", "--recfm", "FB", "--lrecl", "80"}).status, 0);
            ASSERT_EQ(step.tavixds({"load", dsname, step.hostFile(dsname + ".txt", lines(kOld))}).status, 0);
            dd = "DSN=" + dsname + ",DISP=MOD";
            break;
        }
        const RunResult run =
            step.run({{"DATA", dd}, {"REPORT", step.hostFile(report) + ",RECFM=FB,LRECL=80"}},
                     {"--param-text", std::string(row.dcb) + row.option + row.requests});
        EXPECT_FALSE(run.timedOut);

        const bool locked = holder && row.writes;
        Records data = locked ? kOld : row.data;
        if (mod && row.replaces) data.insert(data.begin(), kOld.begin(), kOld.end());
        Records put = {"REPORT BEFORE"};
        if (!locked) put.insert(put.end(), row.read.begin(), row.read.end());
        if (locked) {
            EXPECT_EQ(run.status, 8) << run.out << run.err;
            EXPECT_NE(run.out.find(lockedOpenLine("DATA")), std::string::npos) << run.out;
        } else if (row.abend != nullptr) {
            EXPECT_EQ(run.status, 255) << run.out << run.err;
            EXPECT_NE(run.out.find(abendLine(row)), std::string::npos) << abendLine(row) << "\n" << run.out << run.err;
        } else {
            EXPECT_EQ(run.status, 0) << run.out << run.err;
        }
        const std::string contents = storage == Storage::Cataloged          ? step.unloadBinary(dsname)
                                     : storage == Storage::HeldFixedHostFile ? step.read("held.dat")
                                                                             : step.read(file);
        EXPECT_EQ(contents, lineData ? lines(data) : fixedRecords(data));
        EXPECT_EQ(step.read(report), fixedRecords(put));
    }
}

INSTANTIATE_TEST_SUITE_P(Storage, BsamOption,
                         testing::Values(StorageCase{"Lines", Storage::Lines},
                                         StorageCase{"FixedHostFile", Storage::FixedHostFile},
                                         StorageCase{"Cataloged", Storage::Cataloged},
                                         StorageCase{"HeldFixedHostFile", Storage::HeldFixedHostFile}),
                         [](const auto& info) { return std::string(info.param.name); });

// A DCB OPEN cannot serve, as neither it nor the data set gives an attribute,
// ends the step at the OPEN as ABEND S013 naming what is missing.
TEST(BsamOptionAttributes, AnOpenWithoutARecordLengthAnywhereEndsAsS013NamingIt) {
    DataSetStep step("BSAMOPT");
    const RunResult run = step.run({{"DATA", step.hostFile("data.dat") + ",RECFM=VB"},
                                    {"REPORT", step.hostFile("report.dat") + ",RECFM=FB,LRECL=80"}},
                                   {"--param-text", "RIR."});
    EXPECT_EQ(run.status, 255) << run.out << run.err;
    EXPECT_NE(run.out.find("TAVIX: ABEND=S013 DD DATA: no LRECL in the DCB or the data set, at X'"),
              std::string::npos)
        << run.out << run.err;
    EXPECT_EQ(step.read("report.dat"), fixedRecord("REPORT BEFORE", 80));
}

} // namespace
