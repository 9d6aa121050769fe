// BSAM by the block, end to end: programs/BSAMBLK.asm, compiled by tavix
// with samples/maclib, READs each block of DD IN ('S') and WRITEs it to DD
// OUT with the length a row names ('S', the length the READ gave by its
// residual count, or a number; or READs each with a length and WRITEs what
// it gave), or rewrites each block of DD DATA in place
// (UPDAT), or opens a DD of RECFM=U for GET or PUT. A WRITE writes the block
// it names whole; a length the data set cannot take ends the step as ABEND
// S001 naming the DD and the length, the blocks written before kept; U blocks
// keep their lengths; GET and PUT refuse RECFM=U at OPEN (ABEND S013).
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <iterator>
#include <map>
#include <ostream>
#include <string>
#include <vector>

#include "DataSetStep.h"

using namespace tavix::test;

namespace {

using Texts = std::vector<std::string>;

std::string fixedRecords(const Texts& texts, std::size_t lrecl = 80) {
    std::string bytes;
    for (const std::string& text : texts) bytes += fixedRecord(text, lrecl);
    return bytes;
}

std::string numberedRecords(int count) {
    Texts texts;
    for (int i = 0; i < count; ++i) texts.push_back("RECORD " + std::to_string(i));
    return fixedRecords(texts);
}

std::string variableRecords(const Texts& texts) {
    std::string bytes;
    for (const std::string& text : texts) bytes += variableRecord(text);
    return bytes;
}

// U blocks as their host file keeps them: each after its descriptor word.
std::string undefinedBlocks(const Texts& blocks) { return variableRecords(blocks); }

// The REPORT lines of the READs: the lengths of the blocks read.
std::string readLengths(const std::vector<int>& lengths) {
    std::string bytes;
    for (int length : lengths) {
        char line[16];
        std::snprintf(line, sizeof line, "READ %05d", length);
        bytes += fixedRecord(line, 80);
    }
    return bytes;
}

const Texts kVariable = {"FIRST", "SECOND RECORD", std::string(60, 'V')};
const Texts kBlocks = {std::string(10, 'A'), std::string(100, 'B'), std::string(37, 'C')};
const std::string kFive = numberedRecords(5);  // FB 80/240: a full block and a short one

struct CopyRow {
    const char* name;
    const char* param;
    const char* attributes;  // of IN and OUT
    std::string input;
    std::vector<int> read;  // the lengths of the blocks READ
    const char* abend;      // the abend line after "TAVIX: ", or nullptr
    std::string output;     // OUT afterwards
};

const char* const kF = ",RECFM=F,LRECL=80,BLKSIZE=80";
const char* const kFB = ",RECFM=FB,LRECL=80,BLKSIZE=240";
const char* const kFB8000 = ",RECFM=FB,LRECL=80,BLKSIZE=8000";
const char* const kVB = ",RECFM=VB,LRECL=84,BLKSIZE=88";
const char* const kU = ",RECFM=U,LRECL=100,BLKSIZE=100";

const CopyRow kCopyRows[] = {
    {"FixedLength", "CR", kF, numberedRecords(2), {80, 80}, nullptr, numberedRecords(2)},
    {"FixedS", "CS", kF, numberedRecords(2), {80, 80}, nullptr, numberedRecords(2)},
    {"FixedTooLong", "CN00160", kF, numberedRecords(2), {80},
     "ABEND=S001 DD OUT: WRITE of 160 bytes: more than BLKSIZE 80", ""},
    {"BlockedWholeBlocks", "CN08000", kFB8000, numberedRecords(200), {8000, 8000}, nullptr, numberedRecords(200)},
    {"BlockedWholeBlocksS", "CS", kFB8000, numberedRecords(200), {8000, 8000}, nullptr, numberedRecords(200)},
    {"BlockedTooLong", "CN08080", kFB8000, numberedRecords(200), {8000},
     "ABEND=S001 DD OUT: WRITE of 8080 bytes: more than BLKSIZE 8000", ""},
    {"BlockedShortBlockByLength", "CR", kFB, kFive, {240, 160}, nullptr, kFive},
    // 'S' writes BLKSIZE bytes: the short block's records, then the blanked area's.
    {"BlockedShortBlockS", "CS", kFB, kFive, {240, 160}, nullptr, kFive + fixedRecord("", 80)},
    {"BlockedPartRecord", "CN00100", kFB, kFive, {240},
     "ABEND=S001 DD OUT: WRITE of 100 bytes: not whole records of LRECL 80", ""},
    {"BlockedTooLongForBlock", "CN00320", kFB, kFive, {240},
     "ABEND=S001 DD OUT: WRITE of 320 bytes: more than BLKSIZE 240", ""},
    // A V block: its descriptor word, then the records that fit whole into BLKSIZE 88.
    {"VariableLength", "CR", kVB, variableRecords(kVariable), {30, 68}, nullptr, variableRecords(kVariable)},
    {"VariableS", "CS", kVB, variableRecords(kVariable), {30, 68}, nullptr, variableRecords(kVariable)},
    {"UndefinedLength", "CR", kU, undefinedBlocks(kBlocks), {10, 100, 37}, nullptr, undefinedBlocks(kBlocks)},
    {"UndefinedS", "CS", kU, undefinedBlocks(kBlocks), {10, 100, 37}, nullptr,
     undefinedBlocks({fixedRecord(kBlocks[0], 100), kBlocks[1], fixedRecord(kBlocks[2], 100)})},
    {"UndefinedTooLong", "CN00101", kU, undefinedBlocks(kBlocks), {10},
     "ABEND=S001 DD OUT: WRITE of 101 bytes: more than BLKSIZE 100", ""},
    // A U block is described by BLKSIZE alone.
    {"UndefinedWithoutLrecl", "CR", ",RECFM=U,BLKSIZE=100", undefinedBlocks(kBlocks), {10, 100, 37}, nullptr,
     undefinedBlocks(kBlocks)},
    {"UndefinedReadIntoAShortArea", "L-00060", kU, undefinedBlocks(kBlocks), {10},
     "ABEND=S001 DD IN: READ: a block longer than the READ's area of 60 bytes", undefinedBlocks({kBlocks[0]})},
    // A READ with a length reads one block, the length being its area's size.
    {"BlockedReadByLength", "L-08000", kFB8000, numberedRecords(200), {8000, 8000}, nullptr, numberedRecords(200)},
    {"BlockedReadByLengthShortBlock", "L-00240", kFB, kFive, {240, 160}, nullptr, kFive},
    {"BlockedReadByLongerLength", "L-08200", kFB, kFive, {240, 160}, nullptr, kFive},
    // An area shorter than the block takes the whole records it holds, never more.
    {"BlockedReadIntoAShortArea", "L-00080", kFB, kFive, {80, 80, 80, 80, 80}, nullptr, kFive},
    // A V record longer than the READ's area with the block's descriptor word is not read past it: a
    // record-length fault.
    {"VariableReadIntoAShortArea", "L-00014", kVB, variableRecords(kVariable), {13},
     "ABEND=S001 DD IN: READ: a record longer than the READ's area of 14 bytes less the block descriptor word, or "
     "whose descriptor word gives a length outside 4 to LRECL 84",
     variableRecords({kVariable[0]})},
    // A V data set whose LRECL its block cannot hold is refused at OPEN, before a record is written.
    {"VariableLreclAboveBlksize", "CR", ",RECFM=VB,LRECL=1000,BLKSIZE=400", variableRecords(kVariable), {},
     "ABEND=S013 DD IN: LRECL 1000 and BLKSIZE 400: a V block holds its descriptor word and a record of up to "
     "LRECL, so LRECL is at most BLKSIZE - 4",
     ""},
};

std::string abendLine(const char* abend) { return std::string("TAVIX: ") + abend + ", at X'"; }

TEST(BsamBlock, AWriteWritesTheBlockItNamesWholeOrEndsTheStepNamingTheLength) {
    DataSetStep step("BSAMBLK");
    for (std::size_t index = 0; index < std::size(kCopyRows); ++index) {
        const CopyRow& row = kCopyRows[index];
        SCOPED_TRACE(row.name);
        const std::string in = step.hostFile(std::string("in-") + row.name + ".dat", row.input);
        const std::string out = std::string("out-") + row.name + ".dat";
        const std::string report = std::string("report-") + row.name + ".dat";
        const RunResult run = step.run({{"IN", in + row.attributes},
                                        {"OUT", step.hostFile(out) + row.attributes},
                                        {"REPORT", step.hostFile(report) + ",RECFM=FB,LRECL=80"}},
                                       {"--param-text", row.param});
        EXPECT_FALSE(run.timedOut);
        if (row.abend == nullptr) {
            EXPECT_EQ(run.status, 0) << run.out << run.err;
        } else {
            EXPECT_EQ(run.status, 255) << run.out << run.err;
            EXPECT_NE(run.out.find(abendLine(row.abend)), std::string::npos) << run.out << run.err;
        }
        EXPECT_TRUE(sameBytes(step.read(out), row.output));
        EXPECT_EQ(step.read(report), readLengths(row.read));
    }
}

// A V record too long for the data set written ends the step naming the record's length: an
// invalid record, S002.
TEST(BsamBlock, AVariableRecordLongerThanTheDataSetTakesEndsTheStepNamingItsLength) {
    DataSetStep step("BSAMBLK");
    const RunResult run = step.run({{"IN", step.hostFile("in.dat", variableRecords(kVariable)) + kVB},
                                    {"OUT", step.hostFile("out.dat") + ",RECFM=VB,LRECL=40,BLKSIZE=200"},
                                    {"REPORT", step.hostFile("report.dat") + ",RECFM=FB,LRECL=80"}},
                                   {"--param-text", "CR"});
    EXPECT_EQ(run.status, 255) << run.out << run.err;
    EXPECT_NE(run.out.find(abendLine("ABEND=S002 DD OUT: WRITE of 68 bytes: a record whose descriptor word gives a "
                                     "length outside 4 to LRECL 40 (64 bytes at offset 4)")),
              std::string::npos)
        << run.out << run.err;
    EXPECT_EQ(step.read("out.dat"), variableRecords({kVariable[0], kVariable[1]}));
}

// V blocks as a program builds them: the block's descriptor word (its length,
// then X'0000'), then the records, each after its own descriptor word.
std::string variableBlock(const Texts& records) {
    const std::string bytes = variableRecords(records);
    return variableRecord(bytes).substr(0, 4) + bytes;
}
std::string halfword(int value) { return {static_cast<char>(value >> 8), static_cast<char>(value & 0xFF)}; }
// A block whose descriptor words the row gives: the block's, then each record's
// with `size` data bytes after it.
std::string rawBlock(int length, const std::vector<std::pair<int, int>>& records) {
    std::string bytes = halfword(length) + std::string(2, '\0');
    for (const auto& [word, size] : records) bytes += halfword(word) + std::string(2, '\0') + std::string(size, 'R');
    return bytes;
}

// LRECL 96, BLKSIZE 100: each block holds the records the next one cannot join.
const Texts kFirstBlock = {std::string(4, 'A'), std::string(44, 'B')};  // 8 + 48: 60 bytes with its BDW
const Texts kSecondBlock = {std::string(44, 'C'), std::string(40, 'D')};  // 48 + 44: 96
const Texts kThirdBlock = {std::string(16, 'E')};
const char* const kVB100 = ",RECFM=VB,LRECL=96,BLKSIZE=100";

struct VariableRow {
    const char* name;
    std::vector<std::string> blocks;  // as the program WRITEs them
    const char* abend;                 // the abend line after "TAVIX: ", or nullptr
    Texts kept;                        // the records the data set holds afterwards
};

const VariableRow kVariableRows[] = {
    {"OneRecordABlock", {variableBlock({kThirdBlock})}, nullptr, kThirdBlock},
    {"SeveralRecordsABlock",
     {variableBlock(kFirstBlock), variableBlock(kSecondBlock), variableBlock(kThirdBlock)},
     nullptr,
     {kFirstBlock[0], kFirstBlock[1], kSecondBlock[0], kSecondBlock[1], kThirdBlock[0]}},
    {"BlockAboveBlksize", {variableBlock(kFirstBlock), rawBlock(104, {{100, 96}})},
     "ABEND=S002 DD OUT: WRITE of 104 bytes: a block descriptor word outside 8 to BLKSIZE 100", kFirstBlock},
    {"BlockWithoutARecord", {variableBlock(kFirstBlock), rawBlock(4, {})},
     "ABEND=S002 DD OUT: WRITE of 4 bytes: a block descriptor word outside 8 to BLKSIZE 100", kFirstBlock},
    {"RecordPastTheBlocksEnd", {variableBlock(kFirstBlock), rawBlock(60, {{8, 4}, {64, 44}})},
     "ABEND=S002 DD OUT: WRITE of 60 bytes: a record whose descriptor word gives 64 bytes at offset 12, past the "
     "block's end",
     kFirstBlock},
    {"RecordAboveLrecl", {variableBlock(kFirstBlock), rawBlock(100, {{8, 4}, {97, 84}})},
     "ABEND=S002 DD OUT: WRITE of 100 bytes: a record whose descriptor word gives a length outside 4 to LRECL 96 "
     "(97 bytes at offset 12)",
     kFirstBlock},
    {"RecordBelowFour", {variableBlock(kFirstBlock), rawBlock(60, {{8, 4}, {3, 44}})},
     "ABEND=S002 DD OUT: WRITE of 60 bytes: a record whose descriptor word gives a length outside 4 to LRECL 96 "
     "(3 bytes at offset 12)",
     kFirstBlock},
    {"BytesAfterTheLastRecord", {variableBlock(kFirstBlock), rawBlock(62, {{8, 4}, {48, 44}})},
     "ABEND=S002 DD OUT: WRITE of 62 bytes: its last 2 bytes, at offset 60, hold no whole record descriptor word",
     kFirstBlock},
};

enum class Storage { HostFile, Cataloged, Member };
const char* storageName(Storage storage) {
    switch (storage) {
    case Storage::HostFile: return "HostFile";
    case Storage::Cataloged: return "Cataloged";
    case Storage::Member: return "Member";
    }
    return "";
}
void PrintTo(Storage storage, std::ostream* out) { *out << storageName(storage); }

class BsamBlockVariable : public testing::TestWithParam<Storage> {};

// A WRITE takes the block the program built, BDW first: the records it covers
// are stored; a descriptor word out of bounds ends the step as ABEND S002
// naming the DD and the length, the blocks before kept. A READ gives back
// each block byte for byte, BDW first (here the U blocks of a copy hold them).
TEST_P(BsamBlockVariable, AWriteStoresTheRecordsItsBlockDescriptorWordCoversAndAReadGivesTheBlockBack) {
    const bool cataloged = GetParam() == Storage::Cataloged;
    if (cataloged && !dataSetToolsBuilt()) GTEST_SKIP() << "tavixds is not built";
    DataSetStep step("BSAMBLK");
    for (std::size_t index = 0; index < std::size(kVariableRows); ++index) {
        const VariableRow& row = kVariableRows[index];
        SCOPED_TRACE(row.name);
        const std::string file = std::string("vb-") + row.name + ".dat";
        const std::string dsname = "JOB.VB" + std::to_string(index);
        std::string dd = step.hostFile(file) + kVB100;
        if (cataloged) {
            ASSERT_EQ(step.tavixds({"define", dsname, "--ps", "--recfm", "VB", "--lrecl", "96", "--blksize", "100"})
                          .status,
                      0);
            dd = "DSN=" + dsname + ",DISP=OLD";
        }
        const std::string blocks = step.hostFile(std::string("blocks-") + row.name + ".dat",
                                                 undefinedBlocks(row.blocks));
        RunResult run = step.run({{"IN", blocks + ",RECFM=U,LRECL=200,BLKSIZE=200"},
                                  {"OUT", dd},
                                  {"REPORT", step.hostFile("report.dat") + ",RECFM=FB,LRECL=80"}},
                                 {"--param-text", "CR"});
        if (row.abend == nullptr) {
            EXPECT_EQ(run.status, 0) << run.out << run.err;
        } else {
            EXPECT_EQ(run.status, 255) << run.out << run.err;
            EXPECT_NE(run.out.find(abendLine(row.abend)), std::string::npos) << run.out << run.err;
        }
        EXPECT_TRUE(sameBytes(cataloged ? step.unloadBinary(dsname) : step.read(file), variableRecords(row.kept)));
        if (row.abend != nullptr) continue;

        const std::string copy = std::string("copy-") + row.name + ".dat";
        run = step.run({{"IN", cataloged ? "DSN=" + dsname + ",DISP=SHR" : step.hostFile(file) + kVB100},
                        {"OUT", step.hostFile(copy) + ",RECFM=U,LRECL=200,BLKSIZE=200"},
                        {"REPORT", step.hostFile("report.dat") + ",RECFM=FB,LRECL=80"}},
                       {"--param-text", "CR"});
        EXPECT_EQ(run.status, 0) << run.out << run.err;
        EXPECT_TRUE(sameBytes(step.read(copy), undefinedBlocks(row.blocks)));
    }
}

INSTANTIATE_TEST_SUITE_P(Storage, BsamBlockVariable, testing::Values(Storage::HostFile, Storage::Cataloged),
                         [](const auto& info) { return std::string(storageName(info.param)); });

// Opened UPDAT, each block READ ('S') is rewritten in place, the short last
// block of FB 80/240 too, on a host file, a cataloged data set and a member.
struct UpdateRow {
    const char* name;
    const char* param;
    const char* abend;
    int rewritten;  // the blocks rewritten
    std::vector<int> read;
};
const UpdateRow kUpdateRows[] = {
    {"S", "US", nullptr, 2, {240, 160}},
    {"LengthRead", "UR", nullptr, 2, {240, 160}},
    {"BlksizeOnTheShortBlock", "UN00240",
     "ABEND=S001 DD DATA: WRITE of 240 bytes in update: the block READ holds 160 bytes, and a rewrite keeps a "
     "block's length",
     1, {240, 160}},
    {"OneRecordOfAWholeBlock", "UN00080",
     "ABEND=S001 DD DATA: WRITE of 80 bytes in update: the block READ holds 240 bytes, and a rewrite keeps a "
     "block's length",
     0, {240}},
};

class BsamBlockUpdate : public testing::TestWithParam<Storage> {};

TEST_P(BsamBlockUpdate, EachBlockReadIsRewrittenInPlaceTheShortLastBlockToo) {
    if (GetParam() != Storage::HostFile && !dataSetToolsBuilt()) GTEST_SKIP() << "tavixds is not built";
    DataSetStep step("BSAMBLK");
    for (std::size_t index = 0; index < std::size(kUpdateRows); ++index) {
        const UpdateRow& row = kUpdateRows[index];
        SCOPED_TRACE(row.name);
        // The length is refused before the data set is touched: once, on a host file.
        if (row.abend != nullptr && GetParam() != Storage::HostFile && row.rewritten == 0) continue;
        const std::string report = std::string("report-") + row.name + ".dat";
        const std::string file = std::string("data-") + row.name + ".dat";
        const std::string dsname = "JOB.ROW" + std::to_string(index);
        std::string dd;
        switch (GetParam()) {
        case Storage::HostFile: dd = step.hostFile(file, kFive) + ",RECFM=FB,LRECL=80,BLKSIZE=240"; break;
        case Storage::Cataloged:
        case Storage::Member: {
            const bool member = GetParam() == Storage::Member;
            const std::string name = member ? dsname + "(MEM)" : dsname;
            ASSERT_EQ(step.tavixds({"define", dsname, member ? "--po" : "--ps", "--recfm", "FB", "--lrecl", "80",
                                    "--blksize", "240"})
                          .status,
                      0);
            ASSERT_EQ(step.tavixds({"load", name, step.hostFile(file, kFive), "--binary"}).status, 0);
            dd = "DSN=" + name + ",DISP=OLD";
            break;
        }
        }
        const RunResult run = step.run({{"DATA", dd}, {"REPORT", step.hostFile(report) + ",RECFM=FB,LRECL=80"}},
                                       {"--param-text", row.param});
        if (row.abend == nullptr) {
            EXPECT_EQ(run.status, 0) << run.out << run.err;
        } else {
            EXPECT_EQ(run.status, 255) << run.out << run.err;
            EXPECT_NE(run.out.find(abendLine(row.abend)), std::string::npos) << run.out << run.err;
        }
        std::string expected = kFive;
        for (int block = 0; block < row.rewritten; ++block) expected[block * 240] = '*';
        const std::string name = GetParam() == Storage::Member ? dsname + "(MEM)" : dsname;
        EXPECT_TRUE(sameBytes(GetParam() == Storage::HostFile ? step.read(file) : step.unloadBinary(name), expected));
        EXPECT_EQ(step.read(report), readLengths(row.read));
    }
}

INSTANTIATE_TEST_SUITE_P(Storage, BsamBlockUpdate,
                         testing::Values(Storage::HostFile, Storage::Cataloged, Storage::Member),
                         [](const auto& info) { return std::string(storageName(info.param)); });

// A cataloged U data set (define, load) is read block by block, each with its
// length, and written so to a new one (DISP=NEW) and updated in place.
TEST(BsamBlockUndefined, CatalogedBlocksKeepTheirLengthsThroughReadWriteAndUpdate) {
    if (!dataSetToolsBuilt()) GTEST_SKIP() << "tavixds is not built";
    DataSetStep step("BSAMBLK");
    ASSERT_EQ(step.tavixds({"define", "PS.U", "--ps", "--recfm", "U", "--lrecl", "100", "--blksize", "100"}).status, 0);
    const std::string lines = kBlocks[0] + "\n" + kBlocks[1] + "\n" + kBlocks[2] + "\n";
    ASSERT_EQ(step.tavixds({"load", "PS.U", step.hostFile("blocks.txt", lines)}).status, 0);
    EXPECT_EQ(step.unloadBinary("PS.U"), undefinedBlocks(kBlocks));

    RunResult run = step.run({{"IN", "DSN=PS.U,DISP=SHR"},
                              {"OUT", "DSN=PS.COPY,DISP=NEW,RECFM=U,LRECL=100,BLKSIZE=100"},
                              {"REPORT", step.hostFile("copy.dat") + ",RECFM=FB,LRECL=80"}},
                             {"--param-text", "CR"});
    EXPECT_EQ(run.status, 0) << run.out << run.err;
    EXPECT_EQ(step.read("copy.dat"), readLengths({10, 100, 37}));
    EXPECT_EQ(step.unloadBinary("PS.COPY"), undefinedBlocks(kBlocks));

    run = step.run({{"DATA", "DSN=PS.COPY,DISP=OLD"}, {"REPORT", step.hostFile("update.dat") + ",RECFM=FB,LRECL=80"}},
                   {"--param-text", "US"});
    EXPECT_EQ(run.status, 0) << run.out << run.err;
    EXPECT_EQ(step.read("update.dat"), readLengths({10, 100, 37}));
    EXPECT_EQ(step.unloadBinary("PS.COPY"), undefinedBlocks({"*" + kBlocks[0].substr(1), "*" + kBlocks[1].substr(1),
                                                             "*" + kBlocks[2].substr(1)}));
    const RunResult printed = step.tavixds({"print", "PS.COPY"});
    EXPECT_EQ(printed.status, 0) << printed.err;
    EXPECT_NE(printed.out.find("       3 |*CCCCCCCCCCCCCCCCCCCCCCCCCCCCCCCCCCCC|"), std::string::npos) << printed.out;
}

// GET and PUT do not serve RECFM=U: their OPEN ends the step as ABEND S013
// naming the DD and the record format, the report line put before kept.
TEST(BsamBlockUndefined, GetAndPutRefuseUndefinedBlocksAtOpen) {
    DataSetStep step("BSAMBLK");
    const struct {
        const char* name;
        const char* param;
        const char* dd;
        std::string value;
        const char* abend;
    } rows[] = {
        {"PutU", "P", "OUT", step.hostFile("log.txt") + ",RECFM=U,LRECL=80",
         "ABEND=S013 DD OUT: RECFM=U is not served by GET and PUT"},
        {"PutUA", "P", "OUT", step.hostFile("log.txt") + ",RECFM=UA,LRECL=80",
         "ABEND=S013 DD OUT: RECFM=UA is not served by GET and PUT"},
        {"PutNewU", "P", "OUT", "DSN=JOB.NEWU,DISP=NEW,RECFM=U,LRECL=100,BLKSIZE=100",
         "ABEND=S013 DD OUT: RECFM=U is not served by GET and PUT"},
        {"GetU", "G", "IN", step.hostFile("u.dat", undefinedBlocks(kBlocks)) + kU,
         "ABEND=S013 DD IN: RECFM=U is not served by GET and PUT"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        const std::string report = std::string("report-") + row.name + ".dat";
        const RunResult run = step.run({{row.dd, row.value}, {"REPORT", step.hostFile(report) + ",RECFM=FB,LRECL=80"}},
                                       {"--param-text", row.param});
        EXPECT_EQ(run.status, 255) << run.out << run.err;
        const std::string line =
            std::string("TAVIX: ") + row.abend + ": READ and WRITE through a DCB of DSORG=PS serve it";
        EXPECT_NE(run.out.find(line), std::string::npos) << run.out << run.err;
        EXPECT_EQ(step.read(report), fixedRecord("QSAM", 80));
    }
    EXPECT_FALSE(std::filesystem::exists(step.dir().path() / "log.txt"));
    EXPECT_EQ(step.read("u.dat"), undefinedBlocks(kBlocks));
}

} // namespace
