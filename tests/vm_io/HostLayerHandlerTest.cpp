// The non-VSAM handler over the real host layer: DD_ variables, a temporary
// data-set root, and the data as it lands in the host files.
#include <sys/wait.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "StorageBlocks.h"
#include "host/DataSetRoot.h"
#include "host/Lorn.h"
#include "host/Vexa.h"
#include "support/TempDir.h"
#include "vm/DataArea.h"
#include "vm/io_refactoring/IOHandlerFactory.h"
#include "vm/io_refactoring/NVSAMHandler.h"

using namespace tavix::vm;
using namespace tavix::test;

namespace {

constexpr int kInput = 0x00, kOutput = 0x0F;

// Fixture whose tests all follow one path: dd() publishes a DD_ variable, open() lays a DCB in
// storage and opens a handler on it, put() and get() or a DECB move data through kArea, and
// dataOf() reads the host file behind a data set name. One DataArea serves the whole suite, so
// storage keeps what an earlier test left and a test has to place the blocks it uses. The
// environment and the catalog are reset around each test.
class HostLayerHandler : public ::testing::Test {
protected:
    static void SetUpTestSuite() { dataArea = new DataArea(); }
    void SetUp() override {
        setenv("TAVIX_DSROOT", root.path().c_str(), 1);
        tavix::host::resetProcessCatalog();
    }
    // The DD_ variables go first, so that the lorn_initialize() after them no longer finds the
    // names this test added.
    void TearDown() override {
        for (const auto& name : ddNames) unsetenv(("DD_" + name).c_str());
        lorn_initialize();
        tavix::host::resetProcessCatalog();
        unsetenv("TAVIX_DSROOT");
    }

    // Setting the variable is not enough: lorn_initialize() has to run again before a handler can
    // find the new DD. The ASSERT leaves this helper, not the calling test.
    void dd(const std::string& name, const std::string& value) {
        setenv(("DD_" + name).c_str(), value.c_str(), 1);
        ddNames.push_back(name);
        ASSERT_EQ(lorn_initialize(), 0) << value;
    }
    static Memory& mem() { return *dataArea->getMemory(); }

    // A handler on a fresh DCB in storage, opened with `option`.
    std::unique_ptr<NVSAMHandler> open(const Dcb& d, int option, int expected = 0) {
        // The DCB is at the same address for each handler, so opening a second one overwrites the
        // block of the first. Close a handler before opening the next. A handler whose open failed
        // is returned too, so a test can look at its state.
        placeDcb(mem(), d);
        auto h = std::make_unique<NVSAMHandler>(IOHandlerFactory::GetBlockPtr(mem(), kDcb), &mem(), dataArea);
        EXPECT_EQ(h->Open(option), expected) << d.ddname;
        return h;
    }
    // Copies just the bytes of `record`; whatever follows them in the area is left from earlier
    // calls. The handler is given no length and has to take it from the DCB or from the record's
    // RDW.
    static int put(NVSAMHandler& h, const std::string& record) {
        mem().copyVirtualToTavix(kArea, record.data(), record.size());
        return h.Put(kArea);
    }
    // The next record (`length` bytes of the area) or the result.
    static std::string get(NVSAMHandler& h, size_t length, int* result = nullptr) {
        // The fill shows which bytes the handler stored: asking for 82 bytes of an 80-byte record
        // must give "##" at the end. `length` is what the test looks at, and the handler is not
        // told it.
        mem().set(kArea, '#', length);
        const int r = h.Get(kArea);
        if (result != nullptr) *result = r;
        std::string s(length, '\0');
        mem().copyTavixToVirtual(s.data(), kArea, length);
        return s;
    }
    static void decb(uint16_t length, uint32_t block) { placeDecb(mem(), 0, length, block); }
    std::string dataOf(const std::string& dsname) {
        // EXPECT and not ASSERT, because an ASSERT cannot return from a function with a value. A
        // name not in the catalog fails the test and gives an empty string.
        const auto entry = tavix::host::processCatalog().find(dsname);
        EXPECT_TRUE(entry.has_value()) << dsname;
        return entry ? tavix::test::readFile(tavix::host::dataSetPath(*entry)) : "";
    }

    static DataArea* dataArea;
    // `root` holds the data sets named by DSN, `files` the plain host files that a DD names by
    // path.
    TempDir root;
    TempDir files;
    std::vector<std::string> ddNames;
};
DataArea* HostLayerHandler::dataArea = nullptr;

// `text` must not be longer than `length`: the difference is unsigned and would wrap to a huge
// count.
std::string padded(const std::string& text, size_t length) { return text + std::string(length - text.size(), ' '); }

TEST_F(HostLayerHandler, HostTextFilesAreLineDataSetsOfEightyColumns) {
    const auto path = files.path() / "cards.txt";
    dd("CARDS", path.string());
    {
        auto out = open({.ddname = "CARDS", .recfm = 0x80}, kOutput);
        EXPECT_EQ(out->GetDCB().GetRECFM(), 0x90) << "a line data set reads as FB";
        EXPECT_EQ(out->GetDCB().GetLRECL(), 80);
        EXPECT_EQ(put(*out, padded("HELLO WORLD", 80)), 0);
        EXPECT_EQ(put(*out, padded("  INDENTED", 80)), 0);
        EXPECT_EQ(put(*out, std::string(80, ' ')), 0);
        EXPECT_EQ(out->Close(), 0);
    }
    // Trailing blanks are dropped and leading ones kept, so the record of 80 blanks becomes an
    // empty line.
    EXPECT_EQ(tavix::test::readFile(path), "HELLO WORLD\n  INDENTED\n\n");

    // The middle line is 81 characters, one more than the record holds.
    files.write("cards.txt", "SHORT\n" + std::string(81, 'L') + "\nNEXT\n");
    auto in = open({.ddname = "CARDS"}, kInput);
    int r = 0;
    EXPECT_EQ(get(*in, 82), padded("SHORT", 80) + "##");
    EXPECT_EQ(get(*in, 82, &r).substr(80), "##") << "a line longer than the record: nothing past it";
    EXPECT_EQ(r, VEXA_ERR_RECORD_LENGTH);
    EXPECT_EQ(get(*in, 80), padded("NEXT", 80)) << "the line after it";
    get(*in, 80, &r);
    EXPECT_EQ(r, VEXA_ERR_END_OF_DATA);
    EXPECT_EQ(in->Close(), 0);
}

TEST_F(HostLayerHandler, AMissingDDFailsTheOpenUntilTheDDExists) {
    testing::internal::CaptureStdout();
    auto missing = open({.ddname = "LATER"}, kInput, -1);
    EXPECT_NE(testing::internal::GetCapturedStdout().find("4005: DD NOT FOUND IN SVC 19. DDNAME(LATER)"),
              std::string::npos);
    EXPECT_FALSE(missing->IsOpen());
    // Closing a handler that never opened gives 4, not 0.
    EXPECT_EQ(missing->Close(), 4);

    files.write("later.txt", "THERE\n");
    dd("LATER", (files.path() / "later.txt").string());
    auto found = open({.ddname = "LATER", .lrecl = 10}, kInput);
    EXPECT_EQ(get(*found, 10), "THERE     ");
    EXPECT_EQ(found->Close(), 0);
}

TEST_F(HostLayerHandler, ADataSetAnotherProcessWritesIsLocked) {
    dd("OUT", "DSN=TEST.LOCKED,DISP=NEW,DSORG=PS,RECFM=FB,LRECL=10");
    // `opened` carries the child's report that it has the data set open, `release` the parent's
    // word to close it. The lock is thus surely held while the parent tries its own opens.
    int opened[2], release[2];
    ASSERT_EQ(pipe(opened), 0);
    ASSERT_EQ(pipe(release), 0);
    const pid_t writer = fork();
    if (writer == 0) {
        auto out = open({.ddname = "OUT"}, kOutput);
        // A failed EXPECT in the child does not reach the parent's results, so the outcome of the
        // open travels as a byte.
        char c = out->IsOpen() ? 'o' : 'x';
        (void)!write(opened[1], &c, 1);
        (void)!read(release[0], &c, 1);
        // _exit skips the destructors and the rest of the test run in the child, which would
        // otherwise remove the temporary directories the parent still uses. The result of Close
        // becomes the exit status.
        _exit(out->Close());
    }
    char state = 0;
    ASSERT_EQ(read(opened[0], &state, 1), 1);
    ASSERT_EQ(state, 'o');
    dd("AGAIN", "DSN=TEST.LOCKED,DISP=OLD");
    testing::internal::CaptureStdout();
    auto again = open({.ddname = "AGAIN"}, kOutput, -1);
    EXPECT_NE(testing::internal::GetCapturedStdout().find(
                  "4007: DATASET IS CLOSED WITH LOCK ERROR IN SVC 19. DDNAME(AGAIN), DSNAME(TEST.LOCKED)"),
              std::string::npos);
    auto reader = open({.ddname = "AGAIN"}, kInput);
    EXPECT_TRUE(reader->IsOpen()) << "input takes no lock";
    EXPECT_EQ(reader->Close(), 0);
    (void)!write(release[1], "g", 1);
    int status = 0;
    // Waiting for the child's end makes sure its Close is done before the next open for output.
    waitpid(writer, &status, 0);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    auto after = open({.ddname = "AGAIN"}, kOutput);
    EXPECT_TRUE(after->IsOpen()) << "the lock went with the writer's close";
    EXPECT_EQ(after->Close(), 0);
}

TEST_F(HostLayerHandler, FixedRecordsOfANewDataSetLieBackToBack) {
    dd("OUT", "DSN=TEST.FIXED,DISP=NEW,DSORG=PS,RECFM=FB,LRECL=10,BLKSIZE=50");
    auto out = open({.ddname = "OUT"}, kOutput);
    EXPECT_EQ(out->GetDCB().GetRECFM(), 0x90);
    EXPECT_EQ(out->GetDCB().GetLRECL(), 10);
    EXPECT_EQ(out->GetDCB().GetBLKSIZE(), 50);
    for (const char* record : {"RECORD0001", "RECORD  02", "R3        "}) EXPECT_EQ(put(*out, record), 0);
    EXPECT_EQ(out->Close(), 0);
    // Three records of 10 make 30 bytes: the short last block is not filled up to 50, and nothing
    // separates the records.
    EXPECT_EQ(dataOf("TEST.FIXED"), "RECORD0001RECORD  02R3        ");

    // This DD gives no attributes, yet records of 10 come back, so the length was kept with the
    // data set.
    dd("IN", "DSN=TEST.FIXED");
    auto in = open({.ddname = "IN"}, kInput);
    EXPECT_EQ(get(*in, 10), "RECORD0001");
    EXPECT_EQ(get(*in, 10), "RECORD  02");
    EXPECT_EQ(get(*in, 12), "R3        ##");
    int r = 0;
    get(*in, 10, &r);
    EXPECT_EQ(r, VEXA_ERR_END_OF_DATA);
    EXPECT_EQ(in->Close(), 0);
}

TEST_F(HostLayerHandler, VariableRecordsKeepTheirRdwAndBadLengthsAreRefused) {
    dd("OUT", "DSN=TEST.VAR,DISP=NEW,DSORG=PS,RECFM=VB,LRECL=20,BLKSIZE=100");
    // The first two bytes of an RDW are the length with the RDW itself: 4 + 3 = 7 and 4 + 8 = 12.
    // The explicit sizes keep the zero bytes, and the literals are split because a hex escape
    // would take the following "ABC" as more digits.
    const std::string first("\x00\x07\x00\x00" "ABC", 7), second("\x00\x0C\x00\x00" "ABCDEFGH", 12);
    {
        auto out = open({.ddname = "OUT"}, kOutput);
        EXPECT_EQ(out->GetDCB().GetRECFM(), 0x50);
        // The RDW says 7, so the "zzzz" behind it must not reach the file.
        EXPECT_EQ(put(*out, first + "zzzz"), 0);
        // 3 is less than the RDW's own 4 bytes, and X'15' is 21, one over LRECL. Neither refused
        // record leaves anything in the file or stops the next Put.
        EXPECT_EQ(put(*out, std::string("\x00\x03\x00\x00", 4)), VEXA_ERR_RECORD_LENGTH);
        EXPECT_EQ(put(*out, std::string("\x00\x15\x00\x00", 4)), VEXA_ERR_RECORD_LENGTH);
        EXPECT_EQ(put(*out, second), 0);
        EXPECT_EQ(out->Close(), 0);
    }
    EXPECT_EQ(dataOf("TEST.VAR"), first + second);

    dd("IN", "DSN=TEST.VAR");
    auto in = open({.ddname = "IN"}, kInput);
    EXPECT_EQ(get(*in, 9), first + "##");
    EXPECT_EQ(get(*in, 12), second);
    EXPECT_EQ(in->Close(), 0);
}

// A V block read is its BDW and the records that fit whole with it into
// BLKSIZE; the record that does not waits for the next READ. Opened UPDAT, a
// block is rewritten in place with records of the same length in all.
TEST_F(HostLayerHandler, VariableBlocksTakeTheRecordsThatFitAndAreRewrittenInPlace) {
    dd("UPD", "DSN=TEST.VUPD,DISP=NEW,DSORG=PS,RECFM=VB,LRECL=20,BLKSIZE=30");
    const std::string first("\x00\x07\x00\x00" "ABC", 7), second("\x00\x0C\x00\x00" "ABCDEFGH", 12),
        third("\x00\x0A\x00\x00" "XYZXYZ", 10);
    {
        auto out = open({.ddname = "UPD"}, kOutput);
        for (const std::string& record : {first, second, third}) EXPECT_EQ(put(*out, record), 0);
        EXPECT_EQ(out->Close(), 0);
    }
    constexpr int kUpdat = 0x04, kBlksizeOption = 0x80;
    // Unlike get(), this neither reads a record nor fills the area first; it copies out what the
    // last Read left there.
    const auto block = [](int length) {
        std::string bytes(static_cast<size_t>(length), '\0');
        mem().copyTavixToVirtual(bytes.data(), kArea, bytes.size());
        return bytes;
    };
    auto update = open({.ddname = "UPD", .macrf = 0x2424}, kUpdat);
    placeDecb(mem(), kBlksizeOption, 0);
    EXPECT_EQ(update->Read(kDecb), 0);
    // 4 + 7 + 12 = 23, or X'17'. The third record would make it 33, over the BLKSIZE of 30.
    EXPECT_EQ(block(23), std::string("\x00\x17\x00\x00", 4) + first + second);
    // The same records, split otherwise: 7 + 12 bytes as 9 + 10.
    const std::string rewritten = std::string("\x00\x17\x00\x00", 4) + std::string("\x00\x09\x00\x00" "12345", 9) +
                                  std::string("\x00\x0A\x00\x00" "678901", 10);
    mem().copyVirtualToTavix(kArea, rewritten.data(), rewritten.size());
    // Write replaces the block just read, from the same DECB and area. The Read after it goes on
    // with the third record, not with the rewritten block.
    EXPECT_EQ(update->Write(kDecb), 0);
    EXPECT_EQ(update->Read(kDecb), 0);
    EXPECT_EQ(block(14), std::string("\x00\x0E\x00\x00", 4) + third);
    EXPECT_EQ(update->Read(kDecb), VEXA_ERR_END_OF_DATA);
    EXPECT_EQ(update->Close(), 0);
    // The file holds RDWs but no BDW, so the first 4 bytes of the block are left out of the
    // comparison.
    EXPECT_EQ(dataOf("TEST.VUPD"), rewritten.substr(4) + third);

    // Lines read as V records make blocks the same way.
    dd("TEXT", files.write("lines.txt", "ABC\nDEFGH\nIJ\n").string());
    // Each line gains a 4-byte RDW: 4 + 7 + 9 = 20 fills the block exactly, and "IJ" goes into the
    // next as 4 + 6 = 10. The DECB placed above still serves, since open() rewrites just the DCB.
    auto lines = open({.ddname = "TEXT", .recfm = 0x50, .lrecl = 16, .blksize = 20, .macrf = 0x2000}, kInput);
    EXPECT_EQ(lines->Read(kDecb), 0);
    EXPECT_EQ(block(20), std::string("\x00\x14\x00\x00\x00\x07\x00\x00" "ABC\x00\x09\x00\x00" "DEFGH", 20));
    EXPECT_EQ(lines->Read(kDecb), 0);
    EXPECT_EQ(block(10), std::string("\x00\x0A\x00\x00\x00\x06\x00\x00" "IJ", 10));
    EXPECT_EQ(lines->Read(kDecb), VEXA_ERR_END_OF_DATA);
    EXPECT_EQ(lines->Close(), 0);
}

TEST_F(HostLayerHandler, DirectBlocksByRelativeNumber) {
    dd("DIRECT", "DSN=TEST.DIRECT,DISP=NEW,DSORG=DA,RECFM=F,LRECL=100,BLKSIZE=100");
    {
        auto out = open({.ddname = "DIRECT", .dsorg = DCBWrapper::kDsorgDA}, kOutput);
        mem().set(kArea, 'B', 100);
        // Block 2 starts at byte 200 of a still empty data set. Blocks 0 and 1 come into being as
        // zeros, and block 1 is never written, which is why the file shows 100 zero bytes in the
        // middle.
        decb(100, 2);
        EXPECT_EQ(out->Write(kDecb), 0) << "a block past the end is written";
        mem().set(kArea, 'A', 100);
        decb(100, 0);
        EXPECT_EQ(out->Write(kDecb), 0) << "an existing block is rewritten";
        EXPECT_EQ(out->Close(), 0);
    }
    EXPECT_EQ(dataOf("TEST.DIRECT"), std::string(100, 'A') + std::string(100, '\0') + std::string(100, 'B'));

    dd("DIRIN", "DSN=TEST.DIRECT");
    auto in = open({.ddname = "DIRIN", .dsorg = DCBWrapper::kDsorgDA}, kInput);
    decb(100, 2);
    EXPECT_EQ(in->Read(kDecb), 0);
    std::string block(100, '\0');
    mem().copyTavixToVirtual(block.data(), kArea, 100);
    EXPECT_EQ(block, std::string(100, 'B'));
    // The data set ends after block 2. Besides the end-of-data result, the area must come back as
    // zeros instead of the '#' fill.
    decb(100, 5);
    mem().set(kArea, '#', 100);
    EXPECT_EQ(in->Read(kDecb), VEXA_ERR_END_OF_DATA);
    mem().copyTavixToVirtual(block.data(), kArea, 100);
    EXPECT_EQ(block, std::string(100, '\0'));
    EXPECT_EQ(in->Close(), 0);
}

TEST_F(HostLayerHandler, MemberBlocksAreReadRecordByRecord) {
    dd("LIB", "DSN=TEST.PDS(MEM1),DISP=NEW,DSORG=PO,RECFM=FB,LRECL=80,BLKSIZE=240");
    {
        auto out = open({.ddname = "LIB", .dsorg = DCBWrapper::kDsorgPO}, kOutput);
        for (const char* text : {"ONE", "TWO", "THREE", "FOUR"}) EXPECT_EQ(put(*out, padded(text, 80)), 0);
        EXPECT_EQ(out->Close(), 0);
    }
    dd("LIBIN", "DSN=TEST.PDS(MEM1)");
    auto in = open({.ddname = "LIBIN", .dsorg = DCBWrapper::kDsorgPO}, kInput);
    // The rest of the test counts on blocks of 240, three records of 80, so there is no point in
    // going on with another size.
    ASSERT_EQ(in->GetDCB().GetBLKSIZE(), 240);
    decb(0, 0); // length option X'00': record slots of LRECL
    EXPECT_EQ(in->Read(kDecb), 0);
    std::string block(240, '\0');
    mem().copyTavixToVirtual(block.data(), kArea, 240);
    EXPECT_EQ(block, padded("ONE", 80) + padded("TWO", 80) + padded("THREE", 80));
    testing::internal::CaptureStdout();
    // End of data is reported by the very Read that delivers the last, short block: "FOUR" is in
    // the area, and zeros have replaced the second and third records of the block before. A caller
    // that drops the area on this result would lose a record.
    EXPECT_EQ(in->Read(kDecb), VEXA_ERR_END_OF_DATA);
    EXPECT_NE(testing::internal::GetCapturedStdout().find("PO DATASET READ EOF"), std::string::npos);
    mem().copyTavixToVirtual(block.data(), kArea, 240);
    EXPECT_EQ(block, padded("FOUR", 80) + std::string(160, '\0'));
    EXPECT_EQ(in->Close(), 0);
}

} // namespace
