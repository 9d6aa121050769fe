// Sequential data sets: catalog answers, record formats read and written,
// whole-or-nothing output, concatenations, SYSOUT, DUMMY, DISP=NEW and the
// flush at process end.
#include <cstring>
#include <filesystem>
#include <fstream>

#include "HostIoTest.h"
#include "common/files/StepEnd.h"
#include "host/DataSetRoot.h"
#include "support/ChildProcess.h"

namespace tavix::test {
namespace {

using SequentialIo = HostIoTest;

// One DD value and what the catalog queries must answer for it.
struct Answers {
    const char* ddValue;
    int type;
    const char* recfm;
    int dsorg;
    int lrecl;
    int blksize;  // as vexa_dcb_cisize gives it
    int flags;
    const char* dsname;
};

// Puts the same seven queries to each kind of DD: cataloged, member, new, host file, SYSOUT and
// DUMMY. A cataloged data set answers from its catalog entry, the others from the DD's own
// attributes or from defaults (L, 80).
TEST_F(SequentialIo, CatalogQueriesAnswerForEveryKindOfDd) {
    define("PAY.MASTER", "PS", "FB", 80, 800);
    define("PAY.LIB", "PO", "VB", 84, 8000);
    define("PAY.DIRECT", "DA", "F", 100);
    // A DISP=NEW DD without attributes leaves record format, record length and block size open, so
    // all three flags are set. PAY.NEW2 gives RECFM=FB,LRECL=80: only NO_BLKSIZE is left, and the
    // block size is answered as the record length, 80.
    const int newFlags = VEXA_FLAG_RECFM_FROM_DCB | VEXA_FLAG_NO_LRECL | VEXA_FLAG_NO_BLKSIZE;
    // The name is answered in upper case and without the member: pay.lib(m1) gives PAY.LIB. Its
    // type is sequential, as one member is read like a flat data set, while dsorg still tells the
    // library's organisation.
    const Answers cases[] = {
        {"DSN=PAY.MASTER", VEXA_TYPE_SEQUENTIAL, "FB", 0x4000, 80, 800, 0, "PAY.MASTER"},
        {"DSN=pay.lib(m1)", VEXA_TYPE_SEQUENTIAL, "VB", 0x0200, 84, 8000, 0, "PAY.LIB"},
        {"DSN=PAY.DIRECT,DISP=OLD", VEXA_TYPE_SEQUENTIAL, "F", 0x2000, 100, 100, 0, "PAY.DIRECT"},
        {"DSN=PAY.NEW,DISP=NEW", VEXA_TYPE_SEQUENTIAL, "", 0x4000, 0, 0, newFlags, "PAY.NEW"},
        {"DSN=PAY.NEW2,DISP=NEW,RECFM=FB,LRECL=80", VEXA_TYPE_SEQUENTIAL, "FB", 0x4000, 80, 80, VEXA_FLAG_NO_BLKSIZE,
         "PAY.NEW2"},
        {"/tmp/cards.txt", VEXA_TYPE_HOST_FILE, "L", 0x4000, 80, 80, VEXA_FLAG_NO_BLKSIZE, "/tmp/cards.txt"},
        {"/tmp/recs.bin,RECFM=VB,LRECL=84,BLKSIZE=8000", VEXA_TYPE_HOST_FILE, "VB", 0x4000, 84, 8000, 0,
         "/tmp/recs.bin"},
        {"SYSOUT=*", VEXA_TYPE_HOST_FILE, "L", 0x4000, 80, 80, VEXA_FLAG_NO_BLKSIZE, "SYSOUT"},
        {"DUMMY", VEXA_TYPE_HOST_FILE, "L", 0x4000, 80, 80, VEXA_FLAG_NO_BLKSIZE, "NULLFILE"},
    };
    for (const Answers& c : cases) {
        SCOPED_TRACE(c.ddValue);
        setDd("DD1", c.ddValue);
        lorn_dcbs* entry = dcbs("DD1");
        // No case expects -1, so an output that a query leaves unwritten fails its comparison;
        // starting at 0 it would pass unnoticed where 0 is the answer.
        int type = 0, dsorg = 0, lrecl = -1, blksize = -1, recordLength = -1, flags = -1;
        char recfm[8], dsname[65], volser[31];
        ASSERT_EQ(vexa_dcb_get_type(entry, &type, nullptr), 0);
        ASSERT_EQ(vexa_dcb_nvsm_info(entry, &dsorg, recfm), 0);
        ASSERT_EQ(vexa_dcb_maxlrecl(entry, &lrecl, nullptr), 0);
        ASSERT_EQ(vexa_dcb_cisize(entry, 0, &blksize, &recordLength), 0);
        ASSERT_EQ(vexa_dcb_get_info(entry, 0, nullptr, nullptr, &flags), 0);
        ASSERT_EQ(vexa_dcb_dsname(entry, 0, dsname), 0);
        ASSERT_EQ(vexa_dcb_volser(entry, 0, volser), 0);
        EXPECT_EQ(type, c.type);
        EXPECT_STREQ(recfm, c.recfm);
        EXPECT_EQ(dsorg, c.dsorg);
        EXPECT_EQ(lrecl, c.lrecl);
        // The record length is asked for twice, by maxlrecl and by cisize, and the two must agree.
        EXPECT_EQ(recordLength, c.lrecl);
        EXPECT_EQ(blksize, c.blksize);
        EXPECT_EQ(flags, c.flags);
        EXPECT_STREQ(dsname, c.dsname);
        // Only a DD that names a data set has a volume; host files, SYSOUT and DUMMY answer an
        // empty one.
        EXPECT_STREQ(volser, c.type == VEXA_TYPE_HOST_FILE ? "" : "TAVIX1");
    }
}

// The query and the open give the same error for an uncataloged name, so a caller may ask either
// first. A null entry is answered with an error code.
TEST_F(SequentialIo, QueriesOfAnUncatalogedNameFail) {
    setDd("DD1", "DSN=NOT.THERE");
    int type = 0;
    EXPECT_EQ(vexa_dcb_get_type(dcbs("DD1"), &type, nullptr), VEXA_ERR_NOT_CATALOGED);
    EXPECT_EQ(open("DD1", kInput), VEXA_ERR_NOT_CATALOGED);
    EXPECT_EQ(vexa_dcb_get_type(nullptr, &type, nullptr), VEXA_ERR_BAD_DESCRIPTOR);
}

// A host path without RECFM is a line data set. Setting VB is accepted with 0, yet the format
// still reads L afterwards, while the record length and block size set by the program do take
// effect.
TEST_F(SequentialIo, ProgramAttributesWinButALineDataSetStaysOne) {
    setDd("DD1", "/tmp/x");
    lorn_dcbs* entry = dcbs("DD1");
    ASSERT_EQ(vexa_dcb_set_recfm(entry, 0, "VB"), 0);
    ASSERT_EQ(vexa_dcb_set_lrecl(entry, 0, 137), 0);
    ASSERT_EQ(vexa_dcb_set_blksize(entry, 0, 1000), 0);
    // The refused calls must leave the attributes as they were: the record length below is still
    // 137, not the 80 of the last call.
    EXPECT_EQ(vexa_dcb_set_recfm(entry, 0, "XYZ"), VEXA_ERR_BAD_REQUEST);
    EXPECT_EQ(vexa_dcb_set_dsorg(entry, 0, "QQ"), VEXA_ERR_BAD_REQUEST);
    EXPECT_EQ(vexa_dcb_set_lrecl(entry, 1, 80), VEXA_ERR_BAD_DESCRIPTOR);
    char recfm[8];
    int dsorg = 0, lrecl = 0, blksize = 0, flags = 0;
    ASSERT_EQ(vexa_dcb_nvsm_info(entry, &dsorg, recfm), 0);
    ASSERT_EQ(vexa_dcb_maxlrecl(entry, &lrecl, nullptr), 0);
    ASSERT_EQ(vexa_dcb_cisize(entry, 0, &blksize, nullptr), 0);
    ASSERT_EQ(vexa_dcb_get_flag(entry, 0, &flags), 0);
    EXPECT_STREQ(recfm, "L");
    EXPECT_EQ(lrecl, 137);
    EXPECT_EQ(blksize, 1000);
    // The flag still says that no block size was given, although cisize now answers the 1000 the
    // program set.
    EXPECT_EQ(flags, VEXA_FLAG_NO_BLKSIZE);
}

// The answer expected from one read. An error with an empty record means that the area is not
// compared.
struct ReadStep {
    int result;
    std::string record;
};

// One input file and its reads; capacity is both the size of the area and the length offered to
// every read.
struct ReadCase {
    const char* attributes;  // after the host path
    std::string content;
    int capacity;
    std::vector<ReadStep> steps;  // then end of data
};

// Writes each content to a file of its own, reads it step by step and then expects end of data, so
// a record too many is caught as well as one too few.
TEST_F(SequentialIo, RecordsAreReadByTheirFormat) {
    // Too long for the area is not always fatal. With room for 3, "cdef" gives "cde" and the
    // error, and the next read gives "g"; F records cut to "AAA" go on with "BBB". In the V cases
    // the error ends the data: a record of 8 bytes for an area of 7, a descriptor of 2 (less than
    // its own 4 bytes), and a record of 9 over LRECL=8, where the good "z" record behind it is not
    // read. U blocks lie in the file with a descriptor that the reader does not get.
    const ReadCase cases[] = {
        {"", "ab\ncdef\ng", 3, {{0, "ab"}, {VEXA_ERR_RECORD_LENGTH, "cde"}, {0, "g"}}},
        {"", "\n\nx\n", 80, {{0, ""}, {0, ""}, {0, "x"}}},
        // A X'0D' before the X'0A' belongs to the line end, also just past a full record;
        // elsewhere it is data.
        {"", "ab\r\n\r\nx\ry\nabc\r\nz\r", 3,
         {{0, "ab"}, {0, ""}, {0, "x\ry"}, {0, "abc"}, {0, "z\r"}}},
        {",RECFM=FB,LRECL=4", "AAAABBBB", 4, {{0, "AAAA"}, {0, "BBBB"}}},
        {",RECFM=F,LRECL=4", "AAAABBBB", 3, {{VEXA_ERR_RECORD_LENGTH, "AAA"}, {VEXA_ERR_RECORD_LENGTH, "BBB"}}},
        {",RECFM=VB,LRECL=10", vRecord("ab") + vRecord("cdef"), 10, {{0, vRecord("ab")}, {0, vRecord("cdef")}}},
        {",RECFM=V,LRECL=10", vRecord("ab") + vRecord("cdef"), 7,
         {{0, vRecord("ab")}, {VEXA_ERR_RECORD_LENGTH, ""}}},
        {",RECFM=V,LRECL=10", std::string("\0\2\0\0xx", 6), 10, {{VEXA_ERR_RECORD_LENGTH, ""}}},
        {",RECFM=V,LRECL=8", vRecord("abcde") + vRecord("z"), 20, {{VEXA_ERR_RECORD_LENGTH, ""}}},
        {",RECFM=U,BLKSIZE=3", vRecord("abc") + vRecord("def") + vRecord("g"), 10, {{0, "abc"}, {0, "def"}, {0, "g"}}},
    };
    int index = 0;
    for (const ReadCase& c : cases) {
        SCOPED_TRACE(std::string(c.attributes) + " case " + std::to_string(index));
        const std::string path = root_.write("in" + std::to_string(index++), c.content).string();
        setDd("IN", path + c.attributes);
        const int fd = open("IN", kInput);
        ASSERT_GE(fd, 0);
        std::string area(c.capacity, '\0');
        for (const ReadStep& step : c.steps) {
            // The length goes in as the room in the area and comes back as the record's length, so
            // it is set again before every read.
            int length = c.capacity;
            EXPECT_EQ(vexa_batch_read2(fd, 0, nullptr, 0, area.data(), &length, 0), step.result);
            if (step.result == 0 || !step.record.empty()) {
                EXPECT_EQ(area.substr(0, length), step.record);
            }
        }
        int length = c.capacity;
        EXPECT_EQ(vexa_batch_read2(fd, 0, nullptr, 0, area.data(), &length, 0), VEXA_ERR_END_OF_DATA);
        EXPECT_EQ(vexa_batch_close(fd, 0), 0);
    }
}

// With VEXA_FLAG_IF_FITS a record longer than the capacity is left for the next read.
TEST_F(SequentialIo, ARecordThatDoesNotFitIsLeftForTheNextRead) {
    const struct {
        const char* attributes;
        std::string content, first, second;
    } cases[] = {
        {",RECFM=VB,LRECL=10", vRecord("ab") + vRecord("cdef"), vRecord("ab"), vRecord("cdef")},
        {"", "abc\ndefgh\n", "abc", "defgh"},
    };
    int index = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.attributes);
        setDd("IN", root_.write("fits" + std::to_string(index++), c.content).string() + c.attributes);
        const int fd = open("IN", kInput);
        ASSERT_GE(fd, 0);
        std::string area(10, '\0');
        // Exactly the record's size must be enough: 6 bytes for the first V record with its
        // descriptor, 3 for "abc", whose line end needs no room.
        int length = static_cast<int>(c.first.size());
        EXPECT_EQ(vexa_batch_read2(fd, 0, nullptr, 0, area.data(), &length, VEXA_FLAG_IF_FITS), 0);
        EXPECT_EQ(area.substr(0, length), c.first);
        // One byte short: 7 for a V record of 8, 4 for "defgh". The answer is BUFFER_TOO_SMALL,
        // not the cut record a read without the flag gives.
        length = static_cast<int>(c.second.size()) - 1;
        EXPECT_EQ(vexa_batch_read2(fd, 0, nullptr, 0, area.data(), &length, VEXA_FLAG_IF_FITS),
                  VEXA_ERR_BUFFER_TOO_SMALL);
        // With room again the same record comes back whole, which shows that the refused read took
        // nothing from the file.
        length = 10;
        EXPECT_EQ(vexa_batch_read2(fd, 0, nullptr, 0, area.data(), &length, VEXA_FLAG_IF_FITS), 0);
        EXPECT_EQ(area.substr(0, length), c.second);
        EXPECT_EQ(vexa_batch_read2(fd, 0, nullptr, 0, area.data(), &length, VEXA_FLAG_IF_FITS), VEXA_ERR_END_OF_DATA);
        EXPECT_EQ(vexa_batch_close(fd, 0), 0);
    }
}

// A line that never ends (a device) is the too-long-record error as soon as it passes
// the record, read after read: never read whole.
TEST_F(SequentialIo, AnEndlessLineIsTooLongAtOnce) {
    setDd("IN", "/dev/zero");
    const int fd = open("IN", kInput);
    ASSERT_GE(fd, 0);
    // The second read must fail like the first: the error neither closes the descriptor nor sends
    // the reader looking for a line end that never comes.
    for (int read = 0; read < 2; ++read) {
        // Four bytes more than the length offered: the "####" must survive, so nothing is stored
        // past the 80 bytes.
        std::string area(84, '#');
        int length = 80;
        EXPECT_EQ(vexa_batch_read2(fd, 0, nullptr, 0, area.data(), &length, 0), VEXA_ERR_RECORD_LENGTH);
        EXPECT_EQ(area, std::string(80, '\0') + "####");
    }
    EXPECT_EQ(vexa_batch_close(fd, 0), 0);
}

// One write and its answer; the flags tell a single record (0) from a block of them.
struct WriteStep {
    std::string record;
    int flags;
    int result;
};

// The writes made through one descriptor and the file after its close. Refused writes must leave
// no trace in the content and must not stop the ones after them.
struct WriteCase {
    const char* attributes;
    std::vector<WriteStep> steps;
    std::string content;
};

// Covers line, fixed, variable and undefined records. A line is written as given, with no line end
// added to the last one. For FB with LRECL=4, eight bytes are refused as a record but taken as a
// block of two, and a block of six is refused whole, its good first record included.
TEST_F(SequentialIo, RecordsAreWrittenByTheirFormatAndBadLengthsRefused) {
    const std::string longV = vRecord("abcdefgh");  // 12 bytes
    // Written as a record, the descriptor decides and only 6 bytes reach the file. Written as a
    // block it is refused, because the "zzzz" left over is no record. Other V refusals are 12
    // bytes over LRECL=10, a descriptor of 3, and a descriptor of 7 on 6 bytes.
    std::string paddedV = vRecord("ab") + "zzzz";   // descriptor says 6 of 10
    const WriteCase cases[] = {
        {"", {{"abc\n", 0, 0}, {"\n", 0, 0}, {"no line end", 0, 0}}, "abc\n\nno line end"},
        {",RECFM=FB,LRECL=4",
         {{"AAAA", 0, 0},
          {"BBB", 0, VEXA_ERR_RECORD_LENGTH},
          {"CCCCDDDD", 0, VEXA_ERR_RECORD_LENGTH},
          {"CCCCDDDD", VEXA_FLAG_BLOCK, 0},
          {"EEEEFF", VEXA_FLAG_BLOCK, VEXA_ERR_RECORD_LENGTH}},
         "AAAACCCCDDDD"},
        {",RECFM=VB,LRECL=10",
         {{vRecord("ab"), 0, 0},
          {longV, 0, VEXA_ERR_RECORD_LENGTH},
          {std::string("\0\3\0\0", 4), 0, VEXA_ERR_RECORD_LENGTH},
          {std::string("\0\7\0\0ab", 6), 0, VEXA_ERR_RECORD_LENGTH},
          {paddedV, 0, 0},
          // A block: whole records filling it, or nothing.
          {vRecord("cd") + vRecord("efg"), VEXA_FLAG_BLOCK, 0},
          {paddedV, VEXA_FLAG_BLOCK, VEXA_ERR_RECORD_LENGTH},
          {vRecord("cd") + longV, VEXA_FLAG_BLOCK, VEXA_ERR_RECORD_LENGTH}},
         vRecord("ab") + vRecord("ab") + vRecord("cd") + vRecord("efg")},
        {",RECFM=U,BLKSIZE=4", {{"abc", 0, 0}, {"defgh", 0, VEXA_ERR_RECORD_LENGTH}}, vRecord("abc")},
    };
    int index = 0;
    for (const WriteCase& c : cases) {
        SCOPED_TRACE(c.attributes);
        const std::string path = (files_.path() / ("out" + std::to_string(index++))).string();
        setDd("OUT", path + c.attributes);
        const int fd = open("OUT", kOutput);
        ASSERT_GE(fd, 0);
        for (const WriteStep& step : c.steps) EXPECT_EQ(write(fd, step.record, step.flags), step.result);
        EXPECT_EQ(vexa_batch_close(fd, 0), 0);
        EXPECT_EQ(readFile(path), c.content);
    }
}

TEST_F(SequentialIo, OutputReachesTheFileWholeAtClose) {
    const std::string path = files_.write("cards.txt", "old\n").string();
    setDd("OUT", path);
    const int fd = open("OUT", kOutput);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(write(fd, "new\n"), 0);
    // Until the close a reader of the path sees the old contents; the new line must not show yet.
    EXPECT_EQ(readFile(path), "old\n");
    // An output descriptor refuses a read by its open mode, so the null area and length are never
    // needed.
    EXPECT_EQ(vexa_batch_read2(fd, 0, nullptr, 0, nullptr, nullptr, 0), VEXA_ERR_BAD_REQUEST);
    ASSERT_EQ(vexa_batch_close(fd, 0), 0);
    EXPECT_EQ(readFile(path), "new\n");
    // The close ends the descriptor: a second close and a late write both get BAD_DESCRIPTOR.
    EXPECT_EQ(vexa_batch_close(fd, 0), VEXA_ERR_BAD_DESCRIPTOR);
    EXPECT_EQ(write(fd, "x\n"), VEXA_ERR_BAD_DESCRIPTOR);
}

// Replacing the target whole at close would put a plain file where the device was, so a device is
// written as it stands. Two descriptors write to /dev/null at once here, which a lock on the path
// would forbid.
TEST_F(SequentialIo, DevicesAreWrittenDirectlyAndNeverLocked) {
    setDd("NULL1", "/dev/null");
    setDd("NULL2", "/dev/null,RECFM=FB,LRECL=4");
    const int first = open("NULL1", kOutput);
    const int second = open("NULL2", kExtend);
    ASSERT_GE(first, 0);
    ASSERT_GE(second, 0);
    EXPECT_EQ(write(first, "line\n"), 0);
    EXPECT_EQ(write(second, "ABCD"), 0);
    EXPECT_EQ(vexa_batch_close(first, 0), 0);
    EXPECT_EQ(vexa_batch_close(second, 0), 0);
    const int in = open("NULL1", kInput);
    EXPECT_TRUE(readAll(in).empty());
    EXPECT_EQ(vexa_batch_close(in, 0), 0);
}

// Whether output starts afresh or appends depends on the open mode and on DISP: extend always adds
// in these cases, and plain output adds only under DISP=MOD.
TEST_F(SequentialIo, ExtendAndDispModAppend) {
    const std::string path = define("PAY.LOG", "PS", "L", 80);
    // The cases run in this order on one data set, each content building on the one before; the
    // last, output with DISP=OLD, drops the three lines and leaves "four".
    const struct {
        const char* ddValue;
        int mode;
        const char* line;
        const char* content;
    } cases[] = {
        {"DSN=PAY.LOG", kOutput, "one\n", "one\n"},
        {"DSN=PAY.LOG", kExtend, "two\n", "one\ntwo\n"},
        {"DSN=PAY.LOG,DISP=MOD", kOutput, "three\n", "one\ntwo\nthree\n"},
        {"DSN=PAY.LOG,DISP=OLD", kOutput, "four\n", "four\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.ddValue);
        setDd("LOG", c.ddValue);
        const int fd = open("LOG", c.mode);
        ASSERT_GE(fd, 0);
        ASSERT_EQ(write(fd, c.line), 0);
        ASSERT_EQ(vexa_batch_close(fd, 0), 0);
        EXPECT_EQ(readFile(path), c.content);
    }
}

TEST_F(SequentialIo, InoutWriteEndsTheDataSetThere) {
    const std::string path = define("PAY.UPD", "PS", "F", 2);
    {
        // The inner block closes the stream, so the bytes are in the file before the open below.
        std::ofstream(path, std::ios::binary) << "AABBCC";
    }
    setDd("UPD", "DSN=PAY.UPD");
    const int fd = open("UPD", kInout);
    ASSERT_GE(fd, 0);
    char area[2];
    int length = 2;
    ASSERT_EQ(vexa_batch_read2(fd, 0, nullptr, 0, area, &length, 0), 0);
    // The read of "AA" leaves the position at 2. The write puts "XX" there and cuts off what
    // follows, so AABBCC becomes AAXX and the next read finds the end. A rewrite, by contrast,
    // keeps the later records.
    ASSERT_EQ(write(fd, "XX"), 0);
    length = 2;
    EXPECT_EQ(vexa_batch_read2(fd, 0, nullptr, 0, area, &length, 0), VEXA_ERR_END_OF_DATA);
    ASSERT_EQ(vexa_batch_close(fd, 0), 0);
    EXPECT_EQ(readFile(path), "AAXX");
}

TEST_F(SequentialIo, ConcatenationIsReadInOrder) {
    define("PAY.PART1", "PS", "FB", 3);
    {
        // Fills the data set behind the access methods, straight at the path its catalog entry
        // leads to.
        host::CatalogEntry entry = *host::processCatalog().find("PAY.PART1");
        std::ofstream(host::dataSetPath(entry), std::ios::binary) << "AAABBB";
    }
    const std::string second = root_.write("second.txt", "ccc\n").string();
    // Each part is read by its own format: two FB records of 3, nothing from DUMMY, then a line
    // without its line end. The empty part in the middle must not end the data.
    setDd("IN", "DSN=PAY.PART1;DUMMY;" + second);
    const int fd = open("IN", kInput);
    ASSERT_GE(fd, 0);
    EXPECT_EQ(readAll(fd), (std::vector<std::string>{"AAA", "BBB", "ccc"}));
    EXPECT_EQ(vexa_batch_close(fd, 0), 0);

    // A missing later part refuses the open itself; the program is not left to find out after
    // reading the first part.
    setDd("BAD", "DSN=PAY.PART1;/no/such/file");
    EXPECT_EQ(open("BAD", kInput), VEXA_ERR_NOT_FOUND);
}

TEST_F(SequentialIo, MissingHostFileFailsTheInputOpen) {
    setDd("IN", (root_.path() / "absent.txt").string());
    EXPECT_EQ(open("IN", kInput), VEXA_ERR_NOT_FOUND);
    // A mode of 0 asks for no access at all and is refused as a bad request, although the file is
    // missing too: the mode is judged first.
    EXPECT_EQ(open("IN", 0), VEXA_ERR_BAD_REQUEST);
}

TEST_F(SequentialIo, DummyEndsAtOnceAndDiscardsWrites) {
    setDd("NULL", "DUMMY");
    const int in = open("NULL", kInput);
    ASSERT_GE(in, 0);
    EXPECT_TRUE(readAll(in).empty());
    // Opened while the input descriptor on the same DD is still open: DUMMY has no file that the
    // two could contend for.
    const int out = open("NULL", kOutput);
    ASSERT_GE(out, 0);
    EXPECT_EQ(write(out, "gone\n"), 0);
    EXPECT_EQ(vexa_batch_close(out, 0), 0);
    EXPECT_EQ(vexa_batch_close(in, 0), 0);
}

// The program's own prints and the SYSOUT records must come out in the order they were made.
// Standard output into a pipe is buffered in full, so SYSOUT written past that buffer would appear
// ahead of "before".
TEST_F(SequentialIo, SysoutWritesStandardOutputAndIsNoInput) {
    setDd("SYSPRINT", "SYSOUT=*");
    const ChildResult child = runInChild([this] {
        std::printf("before\n");
        const int fd = open("SYSPRINT", kOutput);
        write(fd, "REPORT LINE 1\n");
        std::printf("between\n");
        write(fd, "REPORT LINE 2\n");
        vexa_batch_close(fd, 0);
        // The child reports by its exit status, since a failed expectation inside it would not
        // count in the parent.
        std::exit(open("SYSPRINT", kInput) == VEXA_ERR_BAD_REQUEST ? 0 : 1);
    });
    EXPECT_EQ(child.status, 0);
    EXPECT_EQ(child.output, "before\nREPORT LINE 1\nbetween\nREPORT LINE 2\n");
}

// The DD gives only DISP=NEW; record format and length come from the program, and the open for
// output turns them into a catalog entry.
TEST_F(SequentialIo, NewDataSetIsCatalogedWithTheProgramsAttributes) {
    setDd("OUT", "DSN=PAY.REPORT,DISP=NEW");
    lorn_dcbs* entry = dcbs("OUT");
    ASSERT_EQ(vexa_dcb_set_recfm(entry, 0, "VB"), 0);
    ASSERT_EQ(vexa_dcb_set_lrecl(entry, 0, 84), 0);
    const int fd = open("OUT", kOutput);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(write(fd, vRecord("hello")), 0);
    ASSERT_EQ(vexa_batch_close(fd, 0), 0);
    ASSERT_EQ(lorn_discard(lorn_get("OUT")), 0);

    const auto cataloged = host::processCatalog().find("PAY.REPORT");
    ASSERT_TRUE(cataloged);
    EXPECT_EQ(cataloged->dsorg, "PS");
    EXPECT_EQ(cataloged->recfm, "VB");
    EXPECT_EQ(cataloged->lrecl, 84);
    int flags = -1;
    ASSERT_EQ(vexa_dcb_get_flag(entry, 0, &flags), 0);
    // Neither the DD nor the program gave a block size, yet no flag is left: once cataloged, the
    // data set has all its attributes.
    EXPECT_EQ(flags, 0);

    // The same DD reads back what it created; another DISP=NEW of the name is refused.
    const int in = open("OUT", kInput);
    ASSERT_GE(in, 0);
    EXPECT_EQ(readAll(in), std::vector<std::string>{vRecord("hello")});
    EXPECT_EQ(vexa_batch_close(in, 0), 0);
    setDd("AGAIN", "DSN=PAY.REPORT,DISP=NEW,RECFM=FB,LRECL=80");
    EXPECT_EQ(open("AGAIN", kOutput), VEXA_ERR_EXISTS);
}

// Opened for update, a rewrite replaces the block last read (the reads since
// the last one without VEXA_FLAG_BLOCK), shorter, as long or longer, the
// records after it kept; once per block read.
TEST_F(SequentialIo, UpdateRewritesTheBlockLastReadInPlace) {
    // The bytes replace the block as they are, so for a line data set the caller supplies the line
    // end, as in a write.
    auto rewrite = [](int fd, const std::string& bytes, int flags = 0) {
        return vexa_batch_rewrite(fd, 0, nullptr, 0, bytes.data(), static_cast<int>(bytes.size()), flags);
    };
    auto read = [](int fd, int flags = 0) {
        std::string area(80, '\0');
        int length = 80;
        // Expects success, so this helper serves only where a record is due; the end of the data
        // is checked with readAll.
        EXPECT_EQ(vexa_batch_read2(fd, 0, nullptr, 0, area.data(), &length, flags), 0);
        return area.substr(0, length);
    };
    const std::string lines = files_.write("lines.txt", "A LONG FIRST LINE\nSECOND\nTHIRD\nFOURTH\n").string();
    setDd("LINES", lines);
    int fd = open("LINES", kInout);
    ASSERT_GE(fd, 0);
    // Before the first read there is no block to replace.
    EXPECT_EQ(rewrite(fd, "NOTHING READ\n"), VEXA_ERR_BAD_REQUEST);
    EXPECT_EQ(read(fd), "A LONG FIRST LINE");
    EXPECT_EQ(rewrite(fd, "ONE\n"), 0);
    EXPECT_EQ(rewrite(fd, "AGAIN\n"), VEXA_ERR_BAD_REQUEST) << "one rewrite per block read";
    EXPECT_EQ(read(fd), "SECOND");
    EXPECT_EQ(rewrite(fd, "SECON2\n"), 0);
    EXPECT_EQ(read(fd), "THIRD");
    // The new line is longer than the old one and would run over "FOURTH" if written in place byte
    // for byte; the next read must still find that record whole.
    EXPECT_EQ(rewrite(fd, "THIRD, LONGER\n"), 0);
    EXPECT_EQ(readAll(fd), std::vector<std::string>{"FOURTH"});
    ASSERT_EQ(vexa_batch_close(fd, 0), 0);
    EXPECT_EQ(files_.read("lines.txt"), "ONE\nSECON2\nTHIRD, LONGER\nFOURTH\n");

    const std::string fixed = files_.write("fixed.dat", "AAAABBBBCCCCDDDD").string();
    setDd("FIXED", fixed + ",RECFM=FB,LRECL=4");
    fd = open("FIXED", kInout);
    ASSERT_GE(fd, 0);
    EXPECT_EQ(read(fd), "AAAA");
    // The read without the flag starts a block and this one joins it, so the block last read is
    // the 8 bytes AAAABBBB. The rewrite below replaces both records in one call, and the next read
    // goes on at CCCC.
    EXPECT_EQ(read(fd, VEXA_FLAG_BLOCK), "BBBB");
    EXPECT_EQ(rewrite(fd, "XXXXYYYY", VEXA_FLAG_BLOCK), 0);
    EXPECT_EQ(read(fd), "CCCC");
    ASSERT_EQ(vexa_batch_close(fd, 0), 0);
    EXPECT_EQ(files_.read("fixed.dat"), "XXXXYYYYCCCCDDDD");
}

// BLKSIZE=90 is no multiple of LRECL=80, so the open is refused and must leave no catalog entry
// behind. It runs in a child so that the message can be read from its output.
TEST_F(SequentialIo, NewDataSetWithRefusedAttributesIsNotCreated) {
    setDd("OUT", "DSN=PAY.BAD,DISP=NEW,RECFM=FB,LRECL=80,BLKSIZE=90");
    const ChildResult child = runInChild([this] { std::exit(open("OUT", kOutput) == VEXA_ERR_BAD_REQUEST ? 0 : 1); });
    EXPECT_EQ(child.status, 0);
    EXPECT_NE(child.output.find("TAVIX: DD OUT: PAY.BAD: BLKSIZE must be a multiple of LRECL"), std::string::npos)
        << child.output;
    EXPECT_FALSE(host::processCatalog().find("PAY.BAD"));
}

TEST_F(SequentialIo, OpenDataSetsAreWrittenWhenTheProcessEnds) {
    const std::string path = (files_.path() / "kept.txt").string();
    setDd("OUT", path);
    setDd("SYSPRINT", "SYSOUT=*");
    const ChildResult child = runInChild([this] {
        // Neither descriptor is closed. std::exit still runs the exit handlers, which is what lets
        // the open data sets be finished; _exit would skip them.
        write(open("OUT", kOutput), "told it is written\n");
        write(open("SYSPRINT", kOutput), "printed\n");
        std::exit(12);  // as an ABEND ends the step
    });
    // Finishing the output at process end must not change the step's own exit status.
    EXPECT_EQ(child.status, 12);
    EXPECT_EQ(child.output, "printed\n");
    EXPECT_EQ(readFile(path), "told it is written\n");
}

// A step that ends by a failure abandons what it did not close: the data set
// keeps its old contents, no temporary is left, its lock is gone; SYSOUT
// stays printed and an output closed before stays written.
TEST_F(SequentialIo, OpenDataSetsAreAbandonedWhenTheStepFails) {
    const std::string path = files_.write("old.txt", "old contents\n").string();
    const std::string closed = (files_.path() / "closed.txt").string();
    setDd("OUT", path);
    setDd("DONE", closed);
    setDd("SYSPRINT", "SYSOUT=*");
    host::resetProcessCatalog();  // no catalog connection crosses the fork
    // Three outputs in three states at the failure: DONE closed, OUT written but open, SYSPRINT
    // open on standard output. Only OUT may lose its record.
    const ChildResult child = runInChild([this] {
        const int done = open("DONE", kOutput);
        write(done, "closed before\n");
        vexa_batch_close(done, 0);
        write(open("OUT", kOutput), "told it is written\n");
        write(open("SYSPRINT", kOutput), "printed\n");
        endStepByFailure();
    });
    EXPECT_EQ(child.status, 255);
    EXPECT_EQ(child.output, "printed\n");
    EXPECT_EQ(readFile(path), "old contents\n");
    EXPECT_EQ(readFile(closed), "closed before\n");
    // Looks through the folder for names with ".tavix-" in them, the mark of a temporary that was
    // not put in place.
    for (const auto& entry : std::filesystem::directory_iterator(files_.path()))
        EXPECT_EQ(entry.path().filename().string().find(".tavix-"), std::string::npos) << entry.path();
    // The parent opens the same DD for output: a lock that outlived the child would refuse it.
    const int fd = open("OUT", kOutput);  // no lock left behind
    EXPECT_GE(fd, 0);
    vexa_batch_close(fd, 0);
}

} // namespace
} // namespace tavix::test
