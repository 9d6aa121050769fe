// SNAP end to end: dumps of storage ranges under headers, read back from the
// data set and compared with the record layout of the dump lines.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "DataSetStep.h"

namespace tavix::test {
namespace {

struct Place {
    std::size_t at;
    std::string text;
};

// A blank record of `lrecl` bytes, `halfword` at 0 and the texts at their
// places; whatever lies past the record is cut.
std::string record(std::size_t lrecl, std::size_t halfword, const std::vector<Place>& places) {
    std::string r(200, ' ');
    r[0] = static_cast<char>(halfword >> 8);
    r[1] = static_cast<char>(halfword & 0xFF);
    for (const Place& p : places) r.replace(p.at, p.text.size(), p.text);
    r.resize(lrecl);
    return r;
}

std::string bytes(int from, int to) {
    std::string s;
    for (int b = from; b <= to; ++b) s += static_cast<char>(b);
    return s;
}

// The character column shows bytes that do not print as '.'.
std::string dots(std::size_t count) { return std::string(count, '.'); }

const std::string kHeader1 = "FIRST HEADER";
const std::string kHeader2 = "SECOND HEADER, LONGER THAN A SHORT RECORD HOLDS, ENDS IN Z";

// SNAPLINE's records: two headers, then the lines of X'1005'-X'1007',
// X'1000'-X'103F' and X'1021', storage holding the bytes 0 to X'3F' from X'1000'.
std::vector<std::string> snaplineRecords(std::size_t lrecl) {
    const auto header = [&](const std::string& text) {
        return record(lrecl, std::min(text.size() + 4, lrecl), {{4, "0"}, {5, text}});
    };
    const auto line = [&](const char* control, const char* address, std::vector<Place> shown) {
        shown.push_back({4, control});
        shown.push_back({5, address});
        shown.push_back({90, "*"});
        shown.push_back({123, "*"});
        return record(lrecl, lrecl, shown);
    };
    return {
        header(kHeader1),
        header(kHeader2),
        line("0", "00001000", {{25, "05"}, {27, "06"}, {29, "07"}, {96, dots(3)}}),
        line("0", "00001000",
             {{14, "00010203 04050607 08090A0B 0C0D0E0F"},
              {52, "10111213 14151617 18191A1B 1C1D1E1F"},
              {91, dots(32)}}),
        line(" ", "00001020",
             {{14, "20212223 24252627 28292A2B 2C2D2E2F"},
              {52, "30313233 34353637 38393A3B 3C3D3E3F"},
              {91, bytes(0x20, 0x3F)}}),
        line("0", "00001020", {{16, "21"}, {92, "!"}}),
    };
}

std::vector<std::string> split(const std::string& data, std::size_t lrecl) {
    std::vector<std::string> out;
    for (std::size_t at = 0; at < data.size(); at += lrecl) out.push_back(data.substr(at, lrecl));
    return out;
}

// The same dump to a cataloged data set, to host files, and to records too
// short for the dump lines and the second header: those are cut to the record.
TEST(Snap, WritesHeadersAndDumpLinesInTheirLayout) {
    struct Case {
        const char* dd;
        std::size_t lrecl;
        bool cataloged;
    };
    const Case cases[] = {
        {"DSN=SNAP.OUT,DISP=NEW,DSORG=PS,RECFM=FBA,LRECL=125,BLKSIZE=1250", 125, true},
        {",RECFM=FBA,LRECL=125", 125, false},
        {",RECFM=FB,LRECL=60", 60, false},
        {",RECFM=F,LRECL=12", 12, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.dd);
        DataSetStep step("SNAPLINE");
        const std::string dd = c.cataloged ? c.dd : step.hostFile("snap.dat") + c.dd;
        const RunResult run = step.run({{"SNAPOUT", dd}});
        ASSERT_EQ(run.status, 0) << run.out << run.err;
        const std::string data = c.cataloged ? step.unloadBinary("SNAP.OUT") : step.read("snap.dat");
        EXPECT_EQ(split(data, c.lrecl), snaplineRecords(c.lrecl));
    }
}

// On standard output (a line data set) each line is a record's text after its
// descriptor: of fixed records as far as the 80 columns of SYSOUT reach, of V
// records (SNAPVB: VBA, LRECL 125) whole, the descriptor giving the header's length.
TEST(Snap, LinesOnStandardOutputHoldTheTextAlone) {
    DataSetStep fixed("SNAPLINE");
    const RunResult run = fixed.run({{"SNAPOUT", "SYSOUT=*"}});
    ASSERT_EQ(run.status, 0) << run.out << run.err;
    EXPECT_EQ(run.out, "0" + kHeader1 + "\n0" + kHeader2 + "\n" +
                           "000001000            050607\n"
                           "000001000 00010203 04050607 08090A0B 0C0D0E0F   10111213 14151617 18191A1B 1C1D1\n"
                           " 00001020 20212223 24252627 28292A2B 2C2D2E2F   30313233 34353637 38393A3B 3C3D3\n"
                           "000001020   21\n"
                           "RC=0\n");

    DataSetStep variable("SNAPVB");
    const RunResult v = variable.run({{"SNAPOUT", "SYSOUT=*"}});
    ASSERT_EQ(v.status, 0) << v.out << v.err;
    EXPECT_EQ(v.out.substr(0, 10), "0V HEADER\n");
    const std::size_t line = v.out.find('\n', 10);
    ASSERT_NE(line, std::string::npos) << v.out;
    EXPECT_EQ(line - 10, 121u) << "the 125-byte record without its descriptor: " << v.out;
    const std::size_t leftStar = 90 - 4; // its record offset, less the descriptor
    EXPECT_EQ(v.out.substr(10 + leftStar, 34), "*               .AB.CD.E         *") << v.out;
    EXPECT_EQ(v.out.substr(line), "\nRC=0\n");
}

TEST(Snap, BeforeTheDataSetIsOpenNothingIsWrittenAndFourIsAnswered) {
    DataSetStep step("SNAPEXIT");
    const RunResult run = step.run({{"SNAPOUT", step.hostFile("snap.dat") + ",RECFM=FBA,LRECL=125"}});
    EXPECT_EQ(run.status, 0) << run.out << run.err;
    EXPECT_EQ(step.read("snap.dat"), "");
}

TEST(Snap, ADcbNeverOpenedEndsTheStep) {
    DataSetStep step("SNAPNONE");
    const RunResult run = step.run({{"SNAPOUT", "DUMMY"}});
    EXPECT_EQ(run.status, 255);
    EXPECT_NE(run.out.find("4024: INVALID DCB ADDRESS"), std::string::npos) << run.out << run.err;
    EXPECT_NE(run.out.find("EXECUTED INSTRUCTION COUNT = ["), std::string::npos) << run.out << run.err;
}

// 1024 records of 32000 bytes: the step ends only if each record's storage
// is returned to the heap after its write.
TEST(Snap, RecordAreasAreReturnedAfterEachWrite) {
    DataSetStep step("SNAPMANY");
    const RunResult run = step.run({{"SNAPOUT", "DUMMY"}});
    EXPECT_EQ(run.status, 0) << run.out << run.err;
}

} // namespace
} // namespace tavix::test
