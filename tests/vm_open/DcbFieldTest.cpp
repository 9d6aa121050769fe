// What a program puts into its DCB and OPEN list before OPEN, and the requests
// after it, end to end: programs/DCBFIELD.asm, compiled by tavix with
// samples/maclib, PUTs a report record, stores one value into a field of the
// DCB of DD DATA (or the OPEN list's option byte), opens it and makes its
// requests. A value the machine does not serve ends the step as the mainframe
// ends it: ABEND S013 at the OPEN, S001 or S002 at the request, a line naming
// the DD and the field or request, status 255, never an internal assertion;
// the report record put before is kept and DATA is untouched.
#include <gtest/gtest.h>

#include <iterator>
#include <string>

#include "DataSetStep.h"

using namespace tavix::test;

namespace {

const std::string kOld = fixedRecord("OLD FIRST", 80) + fixedRecord("OLD SECOND", 80) + fixedRecord("OLD THIRD", 80);
const std::string kBefore = fixedRecord("REPORT BEFORE", 80);

// DATA: kOld as FB 80, a host file of one 100-byte line (a line data set of
// LRECL 80), kOld as VB 80, JOB.PDS without a member, JOB.DA, a U block of
// OLD FIRST (80 bytes) whose DD gives neither LRECL nor BLKSIZE.
enum class Data { HostFile, LongLine, Variable, Library, Direct, Undefined };

struct Row {
    const char* name;
    const char* param;  // DCBFIELD's: DCB, option, field, value '.', requests '.'
    Data data;
    const char* abend;  // the start of the line after "TAVIX: ", or nullptr when served
    const char* said = nullptr;  // a served run's one warning line
};

const Row kRows[] = {
    // Served: the table refuses only what it should.
    {"Served", "GI-.G.", Data::HostFile, nullptr},
    {"LreclZeroTakesTheDataSets", "GIL0.G.", Data::HostFile, nullptr},
    {"BlksizeOfTheLongestBlock", "GIB7FF8.G.", Data::HostFile, nullptr},
    // RECFM bytes that map to no format OPEN serves, and the machine's own line mark.
    {"RecfmU", "GIRC0.G.", Data::HostFile, "ABEND=S013 DD DATA: RECFM"},
    {"RecfmX10", "GIR10.G.", Data::HostFile, "ABEND=S013 DD DATA: RECFM=X'10' is not served"},
    {"RecfmFBM", "RIR92.R.", Data::HostFile, "ABEND=S013 DD DATA: RECFM=X'92' is not served"},
    {"RecfmLineMark", "RIRFF.R.", Data::HostFile, "ABEND=S013 DD DATA: RECFM=X'FF' is not served"},
    // DSORG values.
    {"DsorgUnmovable", "GID0100.G.", Data::HostFile, "ABEND=S013 DD DATA: DSORG=X'0100' is not served"},
    {"DsorgZero", "GID0.G.", Data::HostFile, "ABEND=S013 DD DATA: DSORG=X'0000' is not served"},
    {"DsorgIsByRead", "RID8000.R.", Data::HostFile, "ABEND=S013 DD DATA: DSORG=IS is not served by MACRF=(R)"},
    // MACRF bits.
    {"MacrfNone", "GIM0.G.", Data::HostFile, "ABEND=S013 DD DATA: not supported MACRF=X'0000'"},
    {"MacrfEveryBit", "GIMFFFF.G.", Data::HostFile, "ABEND=S013 DD DATA: not supported MACRF=X'FFFF'"},
    // A V block holds its descriptor word and a record of LRECL; a U block is described by BLKSIZE alone.
    {"VariableLreclAboveBlksizeLess4", "RIB0050.R.", Data::Variable,
     "ABEND=S013 DD DATA: LRECL 80 and BLKSIZE 80: a V block holds its descriptor word and a record of up to LRECL, "
     "so LRECL is at most BLKSIZE - 4"},
    {"UndefinedBlksizeAlone", "RIB0050.R.", Data::Undefined, nullptr},
    {"UndefinedWithoutBlksize", "RI-.R.", Data::Undefined,
     "ABEND=S013 DD DATA: no BLKSIZE in the DCB or the data set"},
    // LRECL and BLKSIZE above the longest the mainframe's DCB takes.
    {"LreclAbove32760", "GIL7FF9.G.", Data::HostFile, "ABEND=S013 DD DATA: LRECL=32761 is above 32760"},
    {"LreclHighest", "GILFFFF.G.", Data::HostFile, "ABEND=S013 DD DATA: LRECL=65535 is above 32760"},
    {"BlksizeAbove32760", "RIB7FF9.R.", Data::HostFile, "ABEND=S013 DD DATA: BLKSIZE=32761 is above 32760"},
    // OPEN option bytes.
    {"OptionRdback", "GIO81.G.", Data::HostFile, "ABEND=S013 DD DATA: OPEN RDBACK is not served"},
    {"OptionOutinx", "WOO86.W.", Data::HostFile, "ABEND=S013 DD DATA: OPEN OUTINX is not served"},
    {"OptionNamingNone", "GIO85.G.", Data::HostFile, "ABEND=S013 DD DATA: OPEN option X'85' names no option"},
    {"OptionWithoutEndMark", "GIO00.G.", Data::HostFile,
     "ABEND=S013 OPEN list entry 2 names no DCB: its address is 0; entry 1 has no end mark X'80'"},
    // A library without its member: sequential DCBs are refused at OPEN, a
    // DSORG=PO one at a read before FIND.
    {"LibraryWithoutMemberToGet", "GI-.G.", Data::Library,
     "ABEND=S013 DD DATA: JOB.PDS is partitioned and the DD names no member (DSORG=PS"},
    {"LibraryWithoutMemberToRead", "RI-.R.", Data::Library,
     "ABEND=S013 DD DATA: JOB.PDS is partitioned and the DD names no member (DSORG=PS"},
    {"LibraryGetBeforeFind", "GID0200.G.", Data::Library, "ABEND=S001 DD DATA: GET with no member"},
    {"LibraryReadBeforeFind", "RID0200.R.", Data::Library, "ABEND=S001 DD DATA: READ with no member"},
    // A direct data set's blocks are BLKSIZE long: a READ of 80 of a 100 block.
    {"DirectReadOfAnotherLength", "RID2000.R.", Data::Direct,
     "ABEND=S002 DD DATA: a request of 80 bytes, not the BLKSIZE 100"},
    // A record that does not fit its place, no SYNAD exit: a wrong-length
    // record (S001), or a V record's descriptor word outside 4 to LRECL (S002,
    // NEWREC's first bytes "NE" giving 20037).
    {"GetOfALineLongerThanLrecl", "GI-.G.", Data::LongLine,
     "ABEND=S001 DD DATA: GET: a line longer than the record (LRECL 80)"},
    {"ReadOfALineLongerThanLrecl", "RI-.R.", Data::LongLine,
     "ABEND=S001 DD DATA: READ: a line longer than the record (LRECL 80)"},
    {"PutOfAVariableRecordAboveLrecl", "PO-.P.", Data::Variable,
     "ABEND=S002 DD DATA: PUT of 20037 bytes: a record whose descriptor word gives a length outside 4 to LRECL 80"},
    // A V block begins with its descriptor word: "NE" gives a block of 20037 bytes.
    {"WriteOfAVariableBlockAboveBlksize", "WO-.W.", Data::Variable,
     "ABEND=S002 DD DATA: WRITE of 20037 bytes: a block descriptor word outside 8 to BLKSIZE 84"},
    // A CLOSE list whose entry lacks the end mark: the zeros after it end it.
    {"CloseListWithoutEndMark", "GI-.GC.", Data::HostFile, nullptr,
     "TAVIX: WARNING, CLOSE list entry 2 names no DCB; entry 1 has no end mark X'80'\n"},
    // An entry whose block has a DD name of X'00' names no DCB, whatever its address.
    {"OpenListEntryWithoutDdname", "GIZ00.G.", Data::HostFile,
     "ABEND=S013 OPEN list entry 2 names no DCB: the DDNAME field at X'"},
    // A request through a closed DCB: CLOSE leaves a system routine in its
    // routine field, which ends the step as the program check of the
    // mainframe's branch into the MACRF bytes would, naming the DD and the request.
    {"GetAfterClose", "GI-.XG.", Data::HostFile, "ABEND=S0C1 DD DATA: GET through a closed DCB"},
    {"PutAfterClose", "PO-.XP.", Data::Variable, "ABEND=S0C1 DD DATA: PUT through a closed DCB"},
    {"ReadAfterClose", "RI-.XR.", Data::HostFile, "ABEND=S0C1 DD DATA: READ through a closed DCB"},
    {"ReadOfRpWpAfterClose", "BI-.XR.", Data::HostFile, "ABEND=S0C1 DD DATA: READ through a closed DCB"},
    {"WriteAfterClose", "WO-.XW.", Data::Variable, "ABEND=S0C1 DD DATA: WRITE through a closed DCB"},
    // A request the DCB's routine cannot serve.
    {"ReadThroughGm", "GI-.R.", Data::HostFile,
     "ABEND=S001 DD DATA: READ on a DCB opened for GET and PUT (QSAM): its routine serves GET"},
    {"WriteThroughPm", "PO-.W.", Data::Variable,
     "ABEND=S001 DD DATA: WRITE on a DCB opened for GET and PUT (QSAM): its routine serves PUT"},
    // Closed, the DCB opens again as it was; a second CLOSE says so once and gives 0.
    {"OpenAgainAfterClose", "GI-.XYG.", Data::HostFile, nullptr},
    {"SecondClose", "GI-.GX.", Data::HostFile, nullptr,
     "TAVIX: WARNING, TRYING TO CLOSE UNOPEND DATASET = [DATA    ]\n"},
};

TEST(DcbField, AValueTheMachineDoesNotServeEndsTheStepAsAnAbendKeepingTheReport) {
    if (!dataSetToolsBuilt()) GTEST_SKIP() << "tavixds is not built on this branch";
    DataSetStep step("DCBFIELD");
    ASSERT_EQ(step.tavixds({"define", "JOB.PDS", "--po", "--recfm", "FB", "--lrecl", "80"}).status, 0);
    ASSERT_EQ(step.tavixds({"load", "JOB.PDS(MEM1)", step.hostFile("mem1.txt", "MEMBER FIRST\n")}).status, 0);
    ASSERT_EQ(step.tavixds({"define", "JOB.DA", "--da", "--recfm", "F", "--lrecl", "100"}).status, 0);
    for (std::size_t i = 0; i < std::size(kRows); ++i) {
        const Row& row = kRows[i];
        SCOPED_TRACE(std::string(row.name) + " " + row.param);
        const std::string data = "data-" + std::to_string(i) + ".dat";
        const std::string report = "report-" + std::to_string(i) + ".dat";
        const std::string dd = row.data == Data::Library    ? "DSN=JOB.PDS"
                               : row.data == Data::Direct   ? "DSN=JOB.DA"
                               : row.data == Data::LongLine ? step.hostFile(data, std::string(100, 'L') + "\n")
                               : row.data == Data::Variable ? step.hostFile(data, kOld) + ",RECFM=VB,LRECL=80"
                               : row.data == Data::Undefined
                                   ? step.hostFile(data, variableRecord(fixedRecord("OLD FIRST", 80))) + ",RECFM=U"
                                                            : step.hostFile(data, kOld) + ",RECFM=FB,LRECL=80";
        const RunResult run = step.run({{"DATA", dd}, {"REPORT", step.hostFile(report) + ",RECFM=FB,LRECL=80"}},
                                       {"--param-text", row.param});
        EXPECT_FALSE(run.timedOut);
        EXPECT_EQ(run.out.find("[ASSERT]"), std::string::npos) << run.out << run.err;
        if (row.data == Data::HostFile) EXPECT_EQ(step.read(data), kOld) << "DATA untouched";
        if (row.abend == nullptr) {
            EXPECT_EQ(run.status, 0) << run.out << run.err;
            EXPECT_EQ(step.read(report), kBefore + fixedRecord("OLD FIRST", 80));
            const std::size_t said = row.said != nullptr ? run.out.find(row.said) : std::string::npos;
            if (row.said != nullptr) EXPECT_NE(said, std::string::npos) << run.out << run.err;
            const std::size_t after = said == std::string::npos ? 0 : said + std::string(row.said).size();
            EXPECT_EQ(run.out.find("WARNING", after), std::string::npos)
                << "one warning at most\n" << run.out;
            EXPECT_EQ(run.out.find("4024:"), std::string::npos) << run.out;
            EXPECT_EQ(run.out.find("INSTRUCTION COUNT"), std::string::npos) << run.out;
            continue;
        }
        EXPECT_EQ(run.status, 255) << run.out << run.err;
        const std::size_t at = run.out.find(std::string("TAVIX: ") + row.abend);
        EXPECT_NE(at, std::string::npos) << row.abend << "\n" << run.out << run.err;
        if (at != std::string::npos)
            EXPECT_NE(run.out.substr(at, run.out.find('\n', at) - at).find(", at X'"), std::string::npos) << run.out;
        EXPECT_EQ(step.read(report), kBefore) << "the record put before the failure kept";
    }
}

} // namespace
