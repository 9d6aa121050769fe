// The non-VSAM handler against a scripted host: the open steps and the open
// mode they build, failures that release the DD entry, close, and the record
// operations of each organisation (line data sets, length faults, blocks,
// relative records).
#include <algorithm>
#include <cstdint>
#include <cstring>
#include <functional>
#include <string>

#include <gtest/gtest.h>

#include "FakeHost.h"
#include "StorageBlocks.h"
#include "host/Vexa.h"
#include "vm/DataArea.h"
#include "vm/Logger.h"
#include "vm/io_refactoring/IOHandlerFactory.h"
#include "vm/io_refactoring/NVSAMHandler.h"

using namespace tavix::vm;

namespace {

using namespace tavix::test;

class Handler : public ::testing::Test {
protected:
    static void SetUpTestSuite() { dataArea = new DataArea(); }
    void SetUp() override { tavix::test::resetFakeHost(); }
    void TearDown() override { handler.reset(); }

    static Memory& mem() { return *dataArea->getMemory(); }

    // Places the DCB in storage and builds its handler.
    NVSAMHandler& make(const Dcb& d) {
        placeDcb(mem(), d);
        handler = std::make_unique<NVSAMHandler>(IOHandlerFactory::GetBlockPtr(mem(), kDcb), &mem(), dataArea);
        return *handler;
    }
    NVSAMHandler& opened(const Dcb& d, int option = 0) {
        NVSAMHandler& h = make(d);
        EXPECT_EQ(h.Open(option), 0);
        fakeHost().calls.clear();
        return h;
    }
    static void putText(uint64_t addr, const std::string& text) { mem().copyVirtualToTavix(addr, text.data(), text.size()); }
    static std::string text(uint64_t addr, size_t n) {
        std::string s(n, '\0');
        mem().copyTavixToVirtual(s.data(), addr, n);
        return s;
    }
    static void decb(uint8_t option, uint16_t length, uint32_t block = 0) { placeDecb(mem(), option, length, block); }

    static DataArea* dataArea;
    std::unique_ptr<NVSAMHandler> handler;
};
DataArea* Handler::dataArea = nullptr;

std::string hostInt(int value) { return std::string(reinterpret_cast<const char*>(&value), sizeof value); }

TEST_F(Handler, OpenReconcilesTheDcbAndBuildsTheOpenMode) {
    const struct {
        const char* name;
        Dcb dcb;
        int option;
        const char* catalogRecfm;
        int maxLrecl;
        int flags;
        uint8_t recfm;
        uint16_t lrecl;
        int openMode;
        int hostLrecl;
        const char* hostRecfm;
    } cases[] = {
        {"input, everything from the catalog", {}, 0, "FB", 80, 0, 0x90, 80, 0x01010000, -1, ""},
        {"VB record length plus four", {.recfm = 0x50, .lrecl = 84}, 0, "VB", 100, 0, 0x50, 84, 0x01010060, 88, "VB"},
        {"output of a DA data set", {.dsorg = DCBWrapper::kDsorgDA, .recfm = 0x80, .lrecl = 50}, 15, "F", 50, 0,
         0x80, 50, 0x03020000, -1, "F"},
        {"output of a PS data set", {.recfm = 0x80, .lrecl = 50}, 0x8F, "F", 50, 0, 0x80, 50, 0x02010000, -1, "F"},
        {"extend", {.recfm = 0x80, .lrecl = 50}, 14, "F", 50, 0, 0x80, 50, 0x06010000, -1, "F"},
        {"update of a PO member", {.dsorg = DCBWrapper::kDsorgPO}, 4, "FB", 80, 0, 0x90, 80, 0x0B010000, -1, ""},
        {"line data set makes a fixed DCB FB", {.recfm = 0x80, .lrecl = 80}, 0, "L", 80, 0, 0x90, 80, 0x01010000, -1,
         ""},
        {"line data set keeps a V DCB", {.recfm = 0x50, .lrecl = 80}, 0, "L", 80, 0, 0x50, 80, 0x01010060, -1, ""},
        {"a new data set takes the DCB's format", {}, 15, "", 80, VEXA_FLAG_RECFM_FROM_DCB, 0x00, 80, 0x02010000, -1,
         "FB"},
    };
    for (const auto& c : cases) {
        tavix::test::resetFakeHost();
        fakeHost().recfm = c.catalogRecfm;
        fakeHost().maxLrecl = c.maxLrecl;
        fakeHost().dcbFlags = c.flags;
        NVSAMHandler& h = make(c.dcb);
        ASSERT_EQ(h.Open(c.option), 0) << c.name;
        EXPECT_TRUE(h.IsOpen());
        EXPECT_EQ(h.GetFD(), 3);
        EXPECT_STREQ(h.GetDSNAME(), "USER.DATA");
        EXPECT_EQ(h.GetDCB().GetRECFM(), c.recfm) << c.name;
        EXPECT_EQ(h.GetDCB().GetLRECL(), c.lrecl) << c.name;
        EXPECT_EQ(fakeHost().openMode, c.openMode) << c.name;
        EXPECT_EQ(fakeHost().setLrecl, c.hostLrecl) << c.name;
        EXPECT_EQ(fakeHost().setRecfm, c.hostRecfm) << c.name;
        EXPECT_EQ(mem().getUInt8Value(kDcb + 48), 0x10) << c.name;
        EXPECT_EQ(fakeHost().discards, 0);
    }
}

TEST_F(Handler, BlockSizeAndKeyComeFromTheCatalogWhenTheDcbHasNone) {
    fakeHost().blockSize = 3120;
    NVSAMHandler& h = opened({});
    EXPECT_EQ(h.GetDCB().GetBLKSIZE(), 3120);
    EXPECT_EQ(fakeHost().setBlksize, -1);

    tavix::test::resetFakeHost();
    NVSAMHandler& given = opened({.blksize = 800});
    EXPECT_EQ(given.GetDCB().GetBLKSIZE(), 800);
    EXPECT_EQ(fakeHost().setBlksize, 800);

    tavix::test::resetFakeHost();
    fakeHost().type = VEXA_TYPE_INDEXED;
    fakeHost().keyOffset = 6;
    fakeHost().keyLength = 10;
    NVSAMHandler& keyed = make({.dsorg = DCBWrapper::kDsorgIS, .lrecl = 80});
    ASSERT_EQ(keyed.Open(0), 0);
    EXPECT_EQ(keyed.GetDCB().GetKEYLEN(), 10);
    EXPECT_EQ(keyed.GetDCB().GetKEYOFF(), 6);
    EXPECT_EQ(fakeHost().openMode, 0x01020000);
}

TEST_F(Handler, FailedOpensReleaseTheDDEntry) {
    const struct {
        const char* name;
        std::function<void()> script;
        const char* ddname;
        const char* message;
        int discards;
        bool closed;
    } cases[] = {
        {"missing DD", [] {}, "NODD", "4005: DD NOT FOUND IN SVC 19. DDNAME(NODD)", 0, false},
        {"locked", [] { fakeHost().openResult = VEXA_ERR_LOCKED; }, "SYSUT1",
         "TAVIX: DD SYSUT1: USER.DATA: locked: in use by another process\n"
         "4007: DATASET IS CLOSED WITH LOCK ERROR IN SVC 19. DDNAME(SYSUT1), DSNAME(USER.DATA)",
         1, false},
        {"type query", [] { fakeHost().getTypeResult = VEXA_ERR_IO; }, "SYSUT1",
         "4006: VEXA ERROR IN SVC 19. VEXA(vexa_dcb_get_type()), DDNAME(SYSUT1), ERRCODE(-2103)", 1, false},
        {"data-set name query", [] { fakeHost().dsnameResult = VEXA_ERR_IO; }, "SYSUT1",
         "4006: VEXA ERROR IN SVC 19. VEXA(vexa_dcb_dsname()), DDNAME(SYSUT1), ERRCODE(-2103)", 1, false},
        {"open refused", [] { fakeHost().openResult = VEXA_ERR_NOT_CATALOGED; }, "SYSUT1",
         "4006: VEXA ERROR IN SVC 19. VEXA(vexa_batch_open), DDNAME(SYSUT1), DSNAME(USER.DATA), ERRCODE(-2101)", 1,
         false},
        {"alternate index", [] { fakeHost().naixResult = VEXA_ERR_BAD_REQUEST; }, "SYSUT1",
         "4006: VEXA ERROR IN SVC 19. VEXA(vexa_batch_default_naix()), DDNAME(SYSUT1), DSNAME(USER.DATA), "
         "ERRCODE(-2105)",
         1, true},
    };
    for (const auto& c : cases) {
        const auto r = runInChild([&] {
            tavix::test::resetFakeHost();
            c.script();
            NVSAMHandler& h = make({.ddname = c.ddname});
            const int result = h.Open(0);
            std::printf("result=%d open=%d discards=%d closes=%d\n", result, h.IsOpen(), fakeHost().discards,
                        static_cast<int>(std::count(fakeHost().calls.begin(), fakeHost().calls.end(), "close")));
        });
        EXPECT_EQ(r.status, 0) << c.name;
        EXPECT_EQ(r.output.find(c.message), 0u) << c.name << ": the message comes first: " << r.output;
        const std::string summary = "result=-1 open=0 discards=" + std::to_string(c.discards) +
                                    " closes=" + std::to_string(c.closed ? 1 : 0);
        EXPECT_NE(r.output.find(summary), std::string::npos) << c.name << ": " << r.output;
    }
}

TEST_F(Handler, OpensThatCannotGoOnEndTheRun) {
    const struct {
        const char* name;
        int option;
        int maxLrecl;
        const char* message;
    } cases[] = {{"RDBACK", 1, 80, "TAVIX: OPEN MODE RDBACK NOT IMPLEMENTED ERROR IN SVC 19"},
                 {"OUTINX", 6, 80, "TAVIX: OPEN MODE OUTINX NOT IMPLEMENTED ERROR IN SVC 19"},
                 {"mode 9", 9, 80, "TAVIX: INVALID OPEN MODE ERROR IN SVC 19"}};
    for (const auto& c : cases) {
        expectRunEnds(c.name, [&] {
            fakeHost().maxLrecl = c.maxLrecl;
            make({}).Open(c.option);
        }, c.message);
    }
}

// OPEN ends the step as ABEND S013 with the cause the handler names.
TEST_F(Handler, AnOpenWithoutARecordLengthAnywhereNamesWhatIsMissing) {
    fakeHost().maxLrecl = 0;
    NVSAMHandler& h = make({});
    EXPECT_EQ(h.Open(0), -1);
    EXPECT_EQ(h.OpenRefusal(), "no LRECL in the DCB or the data set");
}

TEST_F(Handler, CloseWritesThePendingLocateRecordFirst) {
    NVSAMHandler& h = opened({.lrecl = 10, .macrf = 0x0048});
    EXPECT_EQ(h.Close(), 0) << "an open handler";
    EXPECT_EQ(h.Close(), 4) << "a closed handler";

    tavix::test::resetFakeHost();
    NVSAMHandler& locate = opened({.lrecl = 10, .macrf = 0x0048});
    // OPEN overlays the MACRF with the routine address.
    mem().setUInt32Value(kDcb + 48, 0x10002004);
    locate.AddBuffer(kArea);
    locate.SetBuffered();
    putText(kArea, "RECORD-ONE");
    EXPECT_EQ(locate.Close(), 0);
    EXPECT_EQ(fakeHost().calls, (std::vector<std::string>{"write", "close", "lorn_discard"}));
    ASSERT_EQ(fakeHost().writes.size(), 1u);
    EXPECT_EQ(fakeHost().writes[0].data, "RECORD-ONE");
    EXPECT_FALSE(locate.IsOpen());
    EXPECT_EQ(mem().getUInt8Value(kDcb + 48), 0x00);
    EXPECT_EQ(mem().getUInt16Value(kDcb + 50), 0x0048);
}

TEST_F(Handler, AFailedHostCloseReportsTheDD) {
    const auto r = runInChild([&] {
        NVSAMHandler& h = opened({.lrecl = 10});
        fakeHost().closeResult = VEXA_ERR_BAD_DESCRIPTOR;
        const int result = h.Close();
        std::printf("close=%d discards=%d\n", result, fakeHost().discards);
    });
    EXPECT_NE(r.output.find("4005: DD NOT FOUND IN SVC 20. DDNAME(SYSUT1)"), std::string::npos) << r.output;
    EXPECT_NE(r.output.find("close=4 discards=1"), std::string::npos) << r.output;
}

// A close whose records could not be written ends the step; the host has named the cause.
TEST_F(Handler, ACloseThatCannotWriteEndsTheStep) {
    const auto r = runInChild([&] {
        NVSAMHandler& h = opened({.lrecl = 10});
        fakeHost().closeResult = VEXA_ERR_IO;
        h.Close();
        std::printf("close returned\n");
    });
    EXPECT_EQ(r.status, 255) << r.output;
    EXPECT_NE(r.output.find("VEXA ERROR IN SVC 20. VEXA(vexa_batch_close()), DDNAME(SYSUT1)"), std::string::npos)
        << r.output;
    EXPECT_EQ(r.output.find("close returned"), std::string::npos) << r.output;
}

TEST_F(Handler, LineDataSetsWriteWholeLines) {
    const struct {
        const char* name;
        uint8_t recfm; // set after OPEN (which makes a line data set FB)
        uint16_t lrecl;
        std::string record;
        int result;
        std::string line; // empty: nothing written
    } cases[] = {
        {"fixed record", 0x90, 10, "ABCDEFGHIJ", 0, "ABCDEFGHIJ\n"},
        {"trailing blanks go", 0x90, 10, "AB CD     ", 0, "AB CD\n"},
        {"blank record", 0x90, 10, "          ", 0, "\n"},
        {"V record", 0x50, 20, std::string("\x00\x07\x00\x00" "ABC", 7), 0, "ABC\n"},
        {"V record of RDW 200", 0x50, 204, std::string("\x00\xC8\x00\x00", 4) + std::string(196, 'v'), 0,
         std::string(196, 'v') + "\n"},
        {"RDW below 4", 0x50, 20, std::string("\x00\x03\x00\x00", 4), VEXA_ERR_RECORD_LENGTH, ""},
        {"RDW above LRECL", 0x50, 20, std::string("\x00\x15\x00\x00", 4), VEXA_ERR_RECORD_LENGTH, ""},
    };
    for (const auto& c : cases) {
        tavix::test::resetFakeHost();
        fakeHost().recfm = "L";
        NVSAMHandler& h = opened({.lrecl = c.lrecl});
        h.GetDCB().SetRECFM(c.recfm);
        putText(kArea, c.record);
        EXPECT_EQ(h.Put(kArea), c.result) << c.name;
        EXPECT_EQ(h.GetLastError(), c.result) << c.name;
        if (c.line.empty()) {
            EXPECT_TRUE(fakeHost().writes.empty()) << c.name;
        } else {
            ASSERT_EQ(fakeHost().writes.size(), 1u) << c.name;
            EXPECT_EQ(fakeHost().writes[0].data, c.line) << c.name;
        }
    }
}

TEST_F(Handler, AtTheFullLogLevelRecordCallsTraceTheHandlerThenTheOrganisation) {
    const struct {
        uint16_t dsorg;
        const char* put;
        const char* get;
    } cases[] = {
        {DCBWrapper::kDsorgPS, "NVSAMPS::Put()", "NVSAMPS::Get()"},
        {DCBWrapper::kDsorgPO, "NVSAMPO::Put()", "NVSAMPO::Get()"},
        {DCBWrapper::kDsorgDA, "NVSAMDA::Put()", "NVSAMDA::Get()"},
    };
    Logger* logger = Logger::getInstance();
    const uint64_t level = logger->getLogLevel();
    for (const auto& c : cases) {
        tavix::test::resetFakeHost();
        NVSAMHandler& h = opened({.dsorg = c.dsorg, .recfm = 0x80, .lrecl = 4});
        fakeHost().records.push_back({"ABCD"});
        putText(kArea, "WXYZ");
        logger->setLogLevel(Logger::LEVEL_ALL);
        testing::internal::CaptureStdout();
        EXPECT_EQ(h.Put(kArea), 0);
        EXPECT_EQ(h.Get(kArea), 0);
        const std::string out = testing::internal::GetCapturedStdout();
        logger->setLogLevel(level);
        EXPECT_EQ(out, std::string("message: NVSAMHandler::Put()\nmessage: ") + c.put +
                           "\nmessage: NVSAMHandler::Get()\nmessage: " + c.get + "\n");
    }
}

TEST_F(Handler, VariableRecordsAreWrittenAtTheirRdwLength) {
    NVSAMHandler& h = opened({.recfm = 0x50, .lrecl = 40}, 15);
    putText(kArea, std::string("\x00\x07\x00\x00" "ABCxxxxxxxx", 15));
    EXPECT_EQ(h.Put(kArea), 0);
    ASSERT_EQ(fakeHost().writes.size(), 1u);
    EXPECT_EQ(fakeHost().writes[0].data, std::string("\x00\x07\x00\x00" "ABC", 7));
    putText(kArea, std::string("\x00\x29\x00\x00", 4));
    EXPECT_EQ(h.Put(kArea), VEXA_ERR_RECORD_LENGTH);
    EXPECT_EQ(fakeHost().writes.size(), 1u);
}

TEST_F(Handler, LineDataSetsReadIntoWholeRecords) {
    const struct {
        const char* name;
        uint8_t recfm;
        uint16_t lrecl;
        std::string line;
        int result;
        int capacity;
        std::string area; // the first lrecl bytes afterwards
    } cases[] = {
        {"fixed area is blank-filled", 0x90, 10, "ABC", 0, 10, "ABC       "},
        {"full line", 0x90, 10, "ABCDEFGHIJ", 0, 10, "ABCDEFGHIJ"},
        {"V record gets its RDW", 0x50, 10, "ABC", 0, 6, std::string("\x00\x07\x00\x00" "ABC###", 10)},
        {"line longer than the area", 0x90, 10, "ABCDEFGHIJK", VEXA_ERR_RECORD_LENGTH, 10, "##########"},
        {"end of data", 0x90, 10, "", VEXA_ERR_END_OF_DATA, 10, "##########"},
    };
    for (const auto& c : cases) {
        tavix::test::resetFakeHost();
        fakeHost().recfm = "L";
        NVSAMHandler& h = opened({.lrecl = c.lrecl});
        h.GetDCB().SetRECFM(c.recfm);
        if (c.result != VEXA_ERR_END_OF_DATA) fakeHost().records.push_back({c.line});
        putText(kArea, std::string(c.lrecl + 2, '#'));
        EXPECT_EQ(h.Get(kArea), c.result) << c.name;
        ASSERT_EQ(fakeHost().reads.size(), 1u);
        EXPECT_EQ(fakeHost().reads[0].capacity, c.capacity) << c.name;
        EXPECT_EQ(text(kArea, c.lrecl), c.area) << c.name;
        EXPECT_EQ(text(kArea + c.lrecl, 2), "##") << c.name << ": nothing past the record";
    }
}

TEST_F(Handler, OtherHostFailuresEndTheRunWithTheOperationsMessage) {
    const struct {
        const char* name;
        std::function<void(NVSAMHandler&)> request;
        const char* message;
    } cases[] = {
        {"GET", [](NVSAMHandler& h) { fakeHost().records.push_back({"", VEXA_ERR_IO}); h.Get(kArea); },
         "TAVIXE4010: vexa_batch_read2() ERROR. DDNAME(SYSUT1), HANDLE(3), ERRCODE(-2103)"},
        {"PUT", [](NVSAMHandler& h) { fakeHost().writeResults.push_back(VEXA_ERR_NO_SPACE); h.Put(kArea); },
         "TAVIXE4009: vexa_batch_write() ERROR. DDNAME(SYSUT1), HANDLE(3), ERRCODE(-2011)"},
        {"READ of PS",
         [](NVSAMHandler& h) {
             decb(0x00, 10);
             fakeHost().records.push_back({"", VEXA_ERR_IO});
             h.Read(kDecb);
         },
         "TAVIXE4020: vexa_batch_read2() ERROR IN READ. DDNAME(SYSUT1), HANDLE(3), ERRCODE(-2103)"},
        {"area outside storage", [](NVSAMHandler& h) { h.Put(Memory::kSize - 5); },
         "TAVIX: TRYING TO ACCESS PROTECTED ADDRESS = ["},
    };
    for (const auto& c : cases) expectRunEnds(c.name, [&] { c.request(opened({.lrecl = 10})); }, c.message);
}

// A sequential WRITE writes the block it names whole, in one host call: its
// length, or BLKSIZE for 'S'; a length the data set cannot take is refused,
// named, before anything is written.
TEST_F(Handler, SequentialWriteOfBasicAccessWritesTheBlockItNames) {
    const std::string area = "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ";
    const struct {
        const char* name;
        uint8_t option;
        uint16_t length;
        const char* written;  // nullptr: refused
        const char* refusal;
    } cases[] = {
        {"one record", 0x00, 10, "0123456789", ""},
        {"a short block", 0x00, 20, "0123456789ABCDEFGHIJ", ""},
        {"'S': BLKSIZE", 0x80, 0, "0123456789ABCDEFGHIJKLMNOPQRST", ""},
        {"above BLKSIZE", 0x00, 40, nullptr, "WRITE of 40 bytes: more than BLKSIZE 30"},
        {"part of a record", 0x00, 15, nullptr, "WRITE of 15 bytes: not whole records of LRECL 10"},
        {"no bytes", 0x00, 0, nullptr, "WRITE of 0 bytes: a block holds at least one byte"},
    };
    for (const auto& c : cases) {
        tavix::test::resetFakeHost();
        NVSAMHandler& h = opened({.lrecl = 10, .blksize = 30}, 15);
        putText(kArea, area);
        decb(c.option, c.length);
        EXPECT_EQ(h.Write(kDecb), c.written != nullptr ? 0 : VEXA_ERR_RECORD_LENGTH) << c.name;
        EXPECT_EQ(h.RequestRefusal().what, c.refusal) << c.name;
        if (c.written == nullptr) {
            EXPECT_TRUE(fakeHost().writes.empty()) << c.name;
            continue;
        }
        ASSERT_EQ(fakeHost().writes.size(), 1u) << c.name;
        EXPECT_EQ(fakeHost().writes[0].data, c.written) << c.name;
        EXPECT_EQ(fakeHost().writes[0].flags, VEXA_FLAG_BLOCK) << c.name;
        EXPECT_EQ(h.RRN, 0);
    }
}

TEST_F(Handler, PartitionedBlockReadFillsRecordSlotsUntilEndOfData) {
    NVSAMHandler& h = opened({.dsorg = DCBWrapper::kDsorgPO, .recfm = 0x90, .lrecl = 80, .blksize = 800});
    fakeHost().records = {{std::string(80, 'a')}, {"short"}, {std::string(80, 'c')}};
    mem().set(kArea, '#', 900);
    decb(0x00, 0);
    testing::internal::CaptureStdout();
    EXPECT_EQ(h.Read(kDecb), VEXA_ERR_END_OF_DATA);
    EXPECT_NE(testing::internal::GetCapturedStdout().find("4021: PO DATASET READ EOF"), std::string::npos);
    EXPECT_EQ(text(kArea, 80), std::string(80, 'a'));
    EXPECT_EQ(text(kArea + 80, 80), "short" + std::string(75, ' '));
    EXPECT_EQ(text(kArea + 160, 80), std::string(80, 'c'));
    EXPECT_EQ(text(kArea + 240, 560), std::string(560, '\0'));
    EXPECT_EQ(text(kArea + 800, 100), std::string(100, '#'));
    ASSERT_EQ(fakeHost().reads.size(), 4u);
    EXPECT_EQ(fakeHost().reads[0].capacity, 80);
}

TEST_F(Handler, PartitionedBlockReadOfAWholeBlockAndItsLengthFaults) {
    NVSAMHandler& h = opened({.dsorg = DCBWrapper::kDsorgPO, .recfm = 0x90, .lrecl = 80, .blksize = 160});
    fakeHost().records = {{std::string(80, 'a')}, {std::string(80, 'b')}};
    decb(0x00, 0);
    EXPECT_EQ(h.Read(kDecb), 0);
    EXPECT_EQ(text(kArea, 160), std::string(80, 'a') + std::string(80, 'b'));

    tavix::test::resetFakeHost();
    NVSAMHandler& odd = opened({.dsorg = DCBWrapper::kDsorgPO, .recfm = 0x90, .lrecl = 30, .blksize = 100});
    EXPECT_EQ(odd.Read(kDecb), VEXA_ERR_RECORD_LENGTH);
    EXPECT_TRUE(fakeHost().reads.empty());
    EXPECT_EQ(odd.GetLastError(), VEXA_ERR_RECORD_LENGTH);
}

TEST_F(Handler, PartitionedBlockWrites) {
    std::string block;
    for (int i = 0; i < 10; ++i) block += std::string(78, static_cast<char>('0' + i)) + "  ";
    const struct {
        const char* name;
        const char* catalog;
        uint8_t option;
        std::vector<std::string> writes;
        int flags;
    } cases[] = {
        {"request of one LRECL", "FB", 0x00, {}, VEXA_FLAG_BLOCK},
        {"request of BLKSIZE", "FB", 0x80, {block}, VEXA_FLAG_BLOCK},
        {"line data set", "L", 0x80, {}, 0},
    };
    for (const auto& c : cases) {
        tavix::test::resetFakeHost();
        fakeHost().recfm = c.catalog;
        NVSAMHandler& h = opened({.dsorg = DCBWrapper::kDsorgPO, .recfm = 0x90, .lrecl = 80, .blksize = 800}, 15);
        putText(kArea, block);
        decb(c.option, 0);
        EXPECT_EQ(h.Write(kDecb), 0) << c.name;
        std::vector<std::string> expected = c.writes;
        if (expected.empty()) {
            for (int i = 0; i < 10; ++i) {
                const std::string record = block.substr(i * 80, 80);
                expected.push_back(c.flags == 0 ? record.substr(0, 78) + "\n" : record);
            }
        }
        ASSERT_EQ(fakeHost().writes.size(), expected.size()) << c.name;
        for (size_t i = 0; i < expected.size(); ++i) {
            EXPECT_EQ(fakeHost().writes[i].data, expected[i]) << c.name << " " << i;
            EXPECT_EQ(fakeHost().writes[i].flags, c.flags) << c.name;
        }
    }
}

// A DECB length a partitioned data set cannot serve is the program's error:
// refused (S001) for the routine to end the step with, nothing written.
TEST_F(Handler, PartitionedRequestsWithBadLengthsAreRefused) {
    const struct {
        const char* name;
        uint8_t option;
        uint16_t lrecl;
        const char* refusal;
    } cases[] = {{"not a multiple of LRECL", 0x80, 300, "WRITE of 800 bytes: not whole records of LRECL 300"},
                 {"length option L", 0x40, 80,
                  "WRITE with the DECB length option X'40' ('L') of a partitioned data set: a length or 'S' serves it"},
                 {"length option X'01'", 0x01, 80,
                  "WRITE with the DECB length option X'01' of a partitioned data set: a length or 'S' serves it"}};
    for (const auto& c : cases) {
        NVSAMHandler& h = opened({.dsorg = DCBWrapper::kDsorgPO, .recfm = 0x90, .lrecl = c.lrecl, .blksize = 800}, 15);
        decb(c.option, 0);
        EXPECT_EQ(h.Write(kDecb), NVSAMHandler::kRefused) << c.name;
        EXPECT_STREQ(h.RequestRefusal().code, "S001") << c.name;
        EXPECT_EQ(h.RequestRefusal().what, c.refusal) << c.name;
        EXPECT_TRUE(fakeHost().writes.empty()) << c.name;
    }
}

TEST_F(Handler, DirectWriteRewritesByRelativeBlockAndWritesANewOne) {
    NVSAMHandler& h = opened({.dsorg = DCBWrapper::kDsorgDA, .recfm = 0x80, .lrecl = 100, .blksize = 100}, 15);
    putText(kArea, std::string(100, 'D'));
    decb(0x00, 100, 0x000102);
    fakeHost().writeResults = {VEXA_ERR_NOT_FOUND};
    EXPECT_EQ(h.Write(kDecb), 0);
    ASSERT_EQ(fakeHost().writes.size(), 2u);
    EXPECT_TRUE(fakeHost().writes[0].rewrite);
    EXPECT_FALSE(fakeHost().writes[1].rewrite);
    for (const auto& w : fakeHost().writes) {
        EXPECT_EQ(w.key, hostInt(258)); // four bytes: the relative block number
        EXPECT_EQ(w.flags, VEXA_FLAG_RELATIVE);
        EXPECT_EQ(w.data, std::string(100, 'D'));
    }
    EXPECT_EQ(h.RRN, 258);
}

TEST_F(Handler, DirectReadByRelativeBlock) {
    NVSAMHandler& h = opened({.dsorg = DCBWrapper::kDsorgDA, .recfm = 0x80, .lrecl = 100, .blksize = 100});
    fakeHost().records = {{std::string(100, 'R')}};
    decb(0x00, 100, 0);
    EXPECT_EQ(h.Read(kDecb), 0);
    EXPECT_EQ(text(kArea, 100), std::string(100, 'R'));
    EXPECT_EQ(fakeHost().reads[0].key, hostInt(0));
    EXPECT_EQ(fakeHost().reads[0].flags, VEXA_FLAG_RELATIVE);
    // Past the end: the block comes back zeroed.
    decb(0x00, 100, 7);
    EXPECT_EQ(h.Read(kDecb), VEXA_ERR_END_OF_DATA);
    EXPECT_EQ(text(kArea, 100), std::string(100, '\0'));
    EXPECT_EQ(fakeHost().reads[1].key, hostInt(7));

    // A length other than BLKSIZE: refused for the routine to end the step with, nothing read.
    fakeHost().reads.clear();
    decb(0x00, 99, 0);
    EXPECT_EQ(h.Read(kDecb), NVSAMHandler::kRefused);
    EXPECT_EQ(h.Write(kDecb), NVSAMHandler::kRefused);
    EXPECT_STREQ(h.RequestRefusal().code, "S002");
    EXPECT_EQ(h.RequestRefusal().what, "a request of 99 bytes, not the BLKSIZE 100");
    EXPECT_TRUE(fakeHost().reads.empty());
    EXPECT_TRUE(fakeHost().writes.empty());
}

TEST_F(Handler, IndexedRecordsCarryTheirKey) {
    fakeHost().type = VEXA_TYPE_INDEXED;
    fakeHost().keyOffset = 2;
    fakeHost().keyLength = 3;
    NVSAMHandler& h = opened({.dsorg = DCBWrapper::kDsorgIS, .lrecl = 10}, 15);
    putText(kArea, "xxKEYyyyyy");
    EXPECT_EQ(h.Put(kArea), 0);
    EXPECT_EQ(fakeHost().writes[0].key, "KEY");
    EXPECT_EQ(fakeHost().writes[0].data, "xxKEYyyyyy");

    fakeHost().records = {{"00K01data1"}};
    putText(kArea, "..K01.....");
    EXPECT_EQ(h.Get(kArea), 0);
    EXPECT_EQ(fakeHost().reads[0].key, "K01");
    EXPECT_EQ(fakeHost().reads[0].flags, VEXA_FLAG_KEYED);
    EXPECT_EQ(text(kArea, 10), "00K01data1");

    expectRunEnds("READ", [&] { h.Read(kDecb); }, "TAVIXE4025: NOT SUPPORT I/O OPERATION");
}

} // namespace
