// The VSAM handler against a scripted host: the open mode, feedback codes,
// the exit list, and the host calls (key, key length, option word) each class
// of cluster makes for a sequence of requests, with what goes back into the
// RPL and the program's fields.
#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "VsamFakeHost.h"
#include "host/Vexa.h"
#include "support/ChildProcess.h"
#include "vm/DataArea.h"
#include "vm/HeapManager.h"
#include "vm/io_refactoring/IOHandlerFactory.h"
#include "vm/io_refactoring/VSAMHandler.h"
#include "vm/io_refactoring/vsam/VSAMOperation.h"

using namespace tavix::vm;
using namespace tavix::test;

namespace {

// Above the blocks the heap gives out first.
constexpr uint64_t kAcb = 0x203000, kRpl = 0x203100, kRpl2 = 0x203200, kExits = 0x203300, kArea = 0x204000,
                   kArg = 0x205000;

// OPTCD words.
constexpr uint32_t LOC = 0x80000000, DIR = 0x40000000, SEQ = 0x20000000, SKP = 0x10000000, KGE = 0x04000000,
                   KEY = 0x00800000, ADR = 0x00400000, BWD = 0x00100000, UPD = 0x00020000;

enum Request { Get, Put, Point, Erase };

// One request: its OPTCD, the search argument (text, or a number for
// entry-sequenced and relative-record clusters), the area's text, the RPL's
// key length, record length and area length.
struct Step {
    // Only the request has no default. An empty arg makes number the search argument, a keyLength
    // of 0 stands for the cluster's full key, and areaLen matches the 100-byte records of the
    // scripted host.
    Request request;
    uint32_t optcd = KEY | SEQ;
    std::string arg{};
    int number = 0;
    std::string area{};
    uint16_t keyLength = 0;
    uint32_t recLen = 0;
    uint32_t areaLen = 100;
};

using Call = VsamFakeHost::Call;
using Answer = VsamFakeHost::Answer;

// Drives one handler over control blocks written straight into the machine's storage. The storage
// is shared by the suite and isn't cleared between tests, so placeAcb and placeRpl zero their
// blocks before filling them. The scripted host and the handler are new for each test.
class Vsam : public ::testing::Test {
protected:
    static void SetUpTestSuite() { dataArea = new DataArea(); }
    void SetUp() override { resetVsamHost(); }
    // The handler goes before the next SetUp replaces the host, so any call made during its
    // destruction is logged in the host of its own test.
    void TearDown() override { handler.reset(); }

    static Memory& mem() { return *dataArea->getMemory(); }

    static void placeAcb(uint8_t macrf, const char* ddname, uint64_t exits = 0) {
        mem().set(kAcb, 0, 76);
        mem().setUInt8Value(kAcb, 0xA0);
        mem().setUInt8Value(kAcb + 12, macrf);
        mem().setUInt16Value(kAcb + 26, 0x0008);
        mem().setUInt32Value(kAcb + 36, static_cast<uint32_t>(exits));
        // The name is padded with blanks to 8 characters. The ninth byte holds the terminator that
        // snprintf writes, which isn't copied into the ACB.
        char field[9];
        std::snprintf(field, sizeof field, "%-8s", ddname);
        mem().copyVirtualToTavix(kAcb + 40, field, 8);
    }
    // MACRF X'86': KEY, IN and OUT.
    VSAMHandler& make(uint8_t macrf = 0x86, const char* ddname = "KSDS", uint64_t exits = 0) {
        placeAcb(macrf, ddname, exits);
        // Replaces the handler of an earlier call, so a reference returned by that call is no
        // longer valid.
        handler = std::make_unique<VSAMHandler>(IOHandlerFactory::GetBlockPtr(mem(), kAcb), &mem(), dataArea);
        return *handler;
    }
    VSAMHandler& opened(int vsamType) {
        // The type has to be in the host before Open, which asks for it.
        vsamHost().vsamType = vsamType;
        VSAMHandler& h = make();
        // EXPECT and not ASSERT, because a fatal assertion can't be used in a function that
        // returns a value. The test goes on after a failed open.
        EXPECT_EQ(h.Open(0), 0);
        return h;
    }

    // Builds the RPL from nothing, so results an earlier request left in it, such as the record
    // length at 48 or the address at 64, are gone afterwards.
    static void placeRpl(uint64_t rpl, const Step& s) {
        mem().set(rpl, 0, 76);
        mem().setUInt32Value(rpl + 24, kAcb);
        mem().setUInt16Value(rpl + 16, s.keyLength);
        mem().setUInt32Value(rpl + 32, kArea);
        mem().setUInt32Value(rpl + 36, kArg);
        mem().setUInt32Value(rpl + 40, s.optcd);
        mem().setUInt32Value(rpl + 48, s.recLen);
        mem().setUInt32Value(rpl + 52, s.areaLen);
        // An empty area leaves kArea as it is, including a record that an earlier GET put there.
        if (!s.area.empty()) put(kArea, s.area);
        // Text and number share the field at kArg. A step with neither writes a binary 0 there, so
        // a number found after the request came from the handler.
        if (!s.arg.empty())
            put(kArg, s.arg);
        else
            mem().setInt32Value(kArg, s.number);
    }
    int run(const Step& s, uint64_t rpl = kRpl) {
        // Each step rewrites the RPL, so a position that lasts from one request to the next has to
        // be kept by the handler. Check the returned fields before the next run on the same RPL.
        placeRpl(rpl, s);
        switch (s.request) {
        case Get: return handler->Get(rpl);
        case Put: return handler->Put(rpl);
        case Point: return handler->Point(rpl);
        case Erase: return handler->Delete(rpl);
        }
        // Not reached by the four Request values; it gives the compiler a return on every path.
        return 0;
    }
    static void put(uint64_t addr, const std::string& text) { mem().copyVirtualToTavix(addr, text.data(), text.size()); }
    static std::string text(uint64_t addr, size_t n) {
        std::string s(n, '\0');
        mem().copyTavixToVirtual(s.data(), addr, n);
        return s;
    }

    static DataArea* dataArea;
    std::unique_ptr<VSAMHandler> handler;
};
DataArea* Vsam::dataArea = nullptr;

// In the first MACRF byte X'80' is KEY, X'04' is IN and X'02' is OUT. OUT alone opens with 2 in
// the top byte, KEY with OUT opens with 3 just as KEY, IN and OUT do, and a byte without OUT opens
// with 1.
TEST_F(Vsam, OpenModeFollowsTheFirstMacrfByte) {
    const struct {
        uint8_t macrf;
        int mode;
    } cases[] = {{0x02, 0x02030000}, {0x82, 0x03030000}, {0x04, 0x01030000}, {0x86, 0x03030000}, {0x90, 0x01030000}};
    for (const auto& c : cases) {
        // A fresh host has openMode -1, so a mode left by the previous case can't pass for this
        // one.
        resetVsamHost();
        VSAMHandler& h = make(c.macrf);
        ASSERT_EQ(h.Open(0), 0);
        EXPECT_EQ(vsamHost().openMode, c.mode) << int(c.macrf);
        EXPECT_TRUE(h.IsOpen());
        EXPECT_EQ(mem().getUInt8Value(kAcb + 48), 0x10);
        EXPECT_EQ(h.Close(), 0);
        EXPECT_EQ(mem().getUInt8Value(kAcb + 48), 0x10) << "CLOSE leaves the open flags";
        // The second CLOSE returns 4 although the flags in the ACB still read X'10', so the
        // handler doesn't go by those flags.
        EXPECT_EQ(h.Close(), 4);
    }
}

TEST_F(Vsam, OpenWithoutADdEntryFailsWithFeedback128) {
    // The body runs in a child, and the parent sees only its exit status and output. That is why
    // the results are printed and searched for.
    const auto r = runInChild([&] {
        // NODD isn't in the scripted DD table, which has only KSDS.
        VSAMHandler& h = make(0x84, "NODD");
        const int open = h.Open(0);
        std::printf("open=%d feedback=%d\n", open, h.GetLastError());
    });
    EXPECT_EQ(r.status, 0);
    EXPECT_NE(r.output.find("4005"), std::string::npos) << r.output;
    EXPECT_NE(r.output.find("open=-1 feedback=128"), std::string::npos) << r.output;
}

TEST_F(Vsam, AnUnknownClusterTypeEndsTheRun) {
    const auto r = runInChild([&] {
        vsamHost().vsamType = 3;
        // Nothing is printed after Open, since the run has to end inside it; the status 255 shows
        // that it did.
        make().Open(0);
    });
    EXPECT_EQ(r.status, 255);
    EXPECT_NE(r.output.find("NOT SUPPORT VSAM TYPE IN INIT (3)"), std::string::npos) << r.output;
}

// Results of 0 and above, such as 7, give feedback 0. Different host results may share a code, as
// -2002 and -2001 do with 8. The last two cases have no code of their own and come back unchanged.
TEST_F(Vsam, FeedbackCodesOfTheHostResults) {
    VSAMHandler& h = make();
    const struct {
        int result, feedback;
    } cases[] = {{0, 0},    {7, 0},    {-2004, 4},   {-2003, 16},  {-2002, 8},  {-2001, 8},
                 {-2011, 28}, {-2019, 12}, {-8201, 128}, {-8203, 128}, {-1, -1}, {-2105, -2105}};
    for (const auto& c : cases) {
        h.SetError(c.result, VSAMHandler::GET);
        EXPECT_EQ(h.GetLastError(), c.feedback) << c.result;
    }
}

// The address words lie 5 bytes apart from offset 6, so index 2 is at 6 + 2 * 5 = 16. A length of
// 5 is enough for index 0, while index 2 is absent at 14 and present at 15.
TEST_F(Vsam, ExitListEntriesExistByTheListLength) {
    const struct {
        uint16_t length;
        uint32_t eodad, synad;
    } cases[] = {{0, 0, 0}, {5, 0x7000, 0}, {14, 0x7000, 0}, {15, 0x7000, 0x7200}};
    for (const auto& c : cases) {
        VSAMHandler& h = make(0x84, "KSDS", kExits);
        // The list is written after the handler is made, so GetExitAddr has to read the storage
        // when it is called and not keep values from construction.
        mem().set(kExits, 0, 20);
        mem().setUInt16Value(kExits + 2, c.length);
        mem().setUInt32Value(kExits + 6, 0x7000);
        mem().setUInt32Value(kExits + 16, 0x7200);
        EXPECT_EQ(h.GetExitAddr(0), c.eodad) << c.length;
        EXPECT_EQ(h.GetExitAddr(2), c.synad) << c.length;
    }
}

// Key offset 1, key length 2: record "A20..." has key "20".
TEST_F(Vsam, KeySequencedRequestsMakeTheseHostCalls) {
    // A keyed GET moves the host's position, so the next sequential GET has to restore it. After
    // reading "20" the handler starts at "20", steps over that record with a read of key length 0,
    // and then reads "A30". If "20" is gone, a start with KGE already lands on the record after it
    // and no step is needed. After a POINT there is no step either, because the pointed record
    // hasn't been read yet.
    const int kin = VEXA_VSAM_KEY_IN_RECORD, next = VEXA_VSAM_NEXT;
    const struct {
        const char* name;
        std::vector<Step> steps;
        // One answer for each host call, not for each step: a single GET that restores its
        // position uses up three. Where the list is empty, the host's default of 0 serves the
        // start and write calls.
        std::vector<Answer> answers;
        // The key is what the host would take from the pointer it gets. The direct PUT with
        // argument "40" therefore shows "00", the key inside its record "A00y".
        std::vector<Call> calls;
    } cases[] = {
        {"first sequential GET after OPEN: no positioning",
         {{Get}},
         {{0, "A10"}},
         {{"read2", "", 2, kin | next}}},
        {"a keyed GET between sequential GETs: back past the last record read, one stepping read",
         {{Get}, {Get}, {Get, KEY | DIR, "50"}, {Get}},
         {{0, "A10"}, {0, "A20"}, {0, "A50"}, {0}, {0, "A20"}, {0, "A30"}},
         {{"read2", "", 2, kin | next},
          {"read2", "", 2, kin | next},
          {"read2", "50", 2, kin},
          {"start", "20", 2, VEXA_VSAM_KEQ},
          {"read2", "", 0, next},
          {"read2", "", 2, kin | next}}},
        {"the record last read is gone: forward goes on at the record after it",
         {{Get}, {Get, KEY | DIR, "50"}, {Get}},
         {{0, "A20"}, {0, "A50"}, {VEXA_ERR_NOT_FOUND}, {0}, {0, "A30"}},
         {{"read2", "", 2, kin | next},
          {"read2", "50", 2, kin},
          {"start", "20", 2, VEXA_VSAM_KEQ},
          {"start", "20", 2, VEXA_VSAM_KGE},
          {"read2", "", 2, kin | next}}},
        {"POINT then sequential GET: no positioning call",
         {{Point, KEY | SEQ, "20"}, {Get}},
         {{0}, {0, "A20"}},
         {{"start", "20", 2, VEXA_VSAM_KEQ | next}, {"read2", "", 2, kin | next}}},
        {"POINT, keyed GET, sequential GET: back at the pointed record without stepping",
         {{Point, KEY | SEQ, "20"}, {Get, KEY | DIR, "50"}, {Get}},
         {{0}, {0, "A50"}, {0}, {0, "A20"}},
         {{"start", "20", 2, VEXA_VSAM_KEQ | next},
          {"read2", "50", 2, kin},
          {"start", "20", 2, VEXA_VSAM_KGE},
          {"read2", "", 2, kin | next}}},
        {"generic, KGE and backward POINT",
         {{Point, KEY | SEQ, "2", 0, "", 1}, {Point, KEY | SEQ | KGE, "25"}, {Point, KEY | SEQ | BWD, "30"}},
         {},
         {{"start", "2", 1, VEXA_VSAM_KEQ | next},
          {"start", "25", 2, VEXA_VSAM_KGE | next},
          {"start", "30", 2, VEXA_VSAM_KEQ | VEXA_VSAM_PREVIOUS}}},
        {"backward browse",
         {{Get, KEY | SEQ | BWD}, {Get, KEY | SEQ | BWD}},
         {{0, "A30"}, {0, "A20"}},
         {{"read2", "", 2, kin | VEXA_VSAM_PREVIOUS}, {"read2", "", 2, kin | VEXA_VSAM_PREVIOUS}}},
        {"skip-sequential GET takes the search argument; sequential reading goes on from it",
         {{Get, KEY | SKP, "30"}, {Get}},
         {{0, "A30"}, {0, "A40"}},
         {{"read2", "30", 2, kin | VEXA_VSAM_KGE}, {"read2", "", 2, kin | next}}},
        {"ERASE after a GET erases the record read",
         {{Get}, {Erase}},
         {{0, "A20"}},
         {{"read2", "", 2, kin | next}, {"delete", "20", 2, kin}}},
        {"PUT: key in the record, also of a direct PUT with another search argument",
         {{Put, KEY | SEQ, "", 0, "A30x", 0, 4}, {Put, KEY | DIR, "40", 0, "A00y", 0, 4}},
         {},
         {{"write", "30", 2, kin, "A30x"}, {"write", "00", 2, kin, "A00y"}}},
        {"update: GET for update, then PUT rewrites",
         {{Get, KEY | DIR | UPD, "20"}, {Put, KEY | DIR | UPD, "20", 0, "A20z", 0, 4}},
         {{0, "A20"}},
         {{"read2", "20", 2, kin}, {"rewrite", "20", 2, kin, "A20z"}}},
    };
    for (const auto& c : cases) {
        // The order matters: the reset discards the type and the answers, opened sets the type in
        // the new host, and the answers go in last.
        resetVsamHost();
        opened(VSAMHandler::VSAM_KSDS);
        vsamHost().answers.assign(c.answers.begin(), c.answers.end());
        // The results aren't looked at here; this test is about the calls, and the next one checks
        // results and feedback.
        for (const Step& s : c.steps) run(s);
        EXPECT_EQ(vsamHost().calls, c.calls) << c.name;
    }
}

TEST_F(Vsam, KeySequencedResultsAndFeedback) {
    VSAMHandler& h = opened(VSAMHandler::VSAM_KSDS);
    // Three answers for four requests that reach the host: the last GET finds the script empty and
    // gets end of data, feedback 4.
    vsamHost().answers = {{VEXA_ERR_NOT_FOUND}, {VEXA_ERR_DUPLICATE}, {0, "A10"}};
    EXPECT_EQ(run({Get, KEY | DIR, "99"}), VEXA_ERR_NOT_FOUND);
    EXPECT_EQ(h.GetLastError(), 16);
    EXPECT_EQ(run({Put, KEY | SEQ, "", 0, "A10", 0, 3}), VEXA_ERR_DUPLICATE) << "a duplicate key is not fatal";
    EXPECT_EQ(h.GetLastError(), 8);
    // A request that succeeds clears the feedback of the failed one before it.
    EXPECT_EQ(run({Get}), 0);
    EXPECT_EQ(h.GetLastError(), 0);
    // The step wrote 0 into this field, so the 3 is the length of "A10" put there by the GET.
    EXPECT_EQ(mem().getUInt32Value(kRpl + 48), 3u) << "record length";
    EXPECT_EQ(run({Get}), VEXA_ERR_END_OF_DATA);
    EXPECT_EQ(h.GetLastError(), 4);
}

// Through an ACB without OUT (MACRF X'84': KEY, IN) PUT and ERASE are logical
// errors with feedback code 68 that reach no host call.
TEST_F(Vsam, WriteRequestsThroughAnInputAcbAreRefused) {
    vsamHost().vsamType = VSAMHandler::VSAM_KSDS;
    // opened() would make an ACB with OUT, so the type is set and the handler made by hand.
    VSAMHandler& h = make(0x84);
    ASSERT_EQ(h.Open(0), 0);
    // The ERASE has no record read before it, yet gets 68 and not the 92 of
    // EraseBeforeAnyKeyIsRefused. The check for output therefore comes before the check for a held
    // record.
    for (const Step& s : {Step{Put, KEY | SEQ, "", 0, "A20", 0, 3}, Step{Erase}}) {
        EXPECT_EQ(run(s), VSAMHandler::kNotOpenForOutput) << s.request;
        EXPECT_EQ(h.GetLastError(), 68) << s.request;
        EXPECT_TRUE(vsamHost().calls.empty()) << s.request;
    }
}

// A logical error: feedback code 92, and the request routine's error exit.
TEST_F(Vsam, EraseBeforeAnyKeyIsRefused) {
    const auto r = runInChild([&] {
        VSAMHandler& h = opened(VSAMHandler::VSAM_KSDS);
        const int erased = run({Erase});
        // The count of calls is printed with the result, to show that the handler refused the
        // request without asking the host.
        std::printf("erase=%d feedback=%d calls=%zu\n", erased, h.GetLastError(), vsamHost().calls.size());
    });
    // Status 0 means that the child ran to its end: the error came back as a result and didn't
    // stop the run.
    EXPECT_EQ(r.status, 0);
    EXPECT_NE(r.output.find("4026"), std::string::npos) << r.output;
    EXPECT_NE(r.output.find("erase=" + std::to_string(VSAMOperation::kNoRecordForUpdate) + " feedback=92 calls=0"),
              std::string::npos)
        << r.output;
}

// A PUT the cluster answers with no record at the number given (a relative
// record number below 1, an update of a record gone) or with no space left
// is a logical error: its feedback code, and the run goes on.
TEST_F(Vsam, PutResultsOfTheClusterAreLogicalErrors) {
    const struct {
        int vsamType;
        Step put;
        int answer, feedback;
    } cases[] = {
        {VSAMHandler::VSAM_RRDS, {Put, KEY | DIR, "", 0, "R0", 0, 2}, VEXA_ERR_NOT_FOUND, 16},
        {VSAMHandler::VSAM_ESDS, {Put, ADR | SEQ, "", 0, "E1", 0, 2}, VEXA_ERR_NO_SPACE, 28},
    };
    for (const auto& c : cases) {
        const auto r = runInChild([&] {
            // A relative-record PUT has to have exactly the cluster's record length. With the
            // default of 100 the 2-byte record would be refused before the host could give its
            // answer.
            vsamHost().lrecl = 2;
            VSAMHandler& h = opened(c.vsamType);
            vsamHost().answers = {{c.answer}};
            const int result = run(c.put);
            std::printf("result=%d feedback=%d\n", result, h.GetLastError());
        });
        EXPECT_EQ(r.status, 0) << r.output;
        // The host's own result comes back unchanged from the request; only the feedback is
        // translated, to 16 for not found and 28 for no space.
        EXPECT_NE(r.output.find("result=" + std::to_string(c.answer) + " feedback=" + std::to_string(c.feedback)),
                  std::string::npos)
            << r.output;
    }
}

// Unlike the logical errors above, an I/O error of the host stops the run with status 255. The
// message number tells the requests apart: 4009 for PUT, 4010 for GET.
TEST_F(Vsam, RequestsThatEndTheRun) {
    const struct {
        const char* name;
        int vsamType;
        std::vector<Step> steps;
        std::vector<Answer> answers;
        const char* message;
    } cases[] = {
        {"a host failure of PUT", 2, {{Put, KEY | SEQ, "", 0, "A20", 0, 3}}, {{VEXA_ERR_IO}}, "4009"},
        {"a host failure of GET", 2, {{Get}}, {{VEXA_ERR_IO}}, "4010"},
    };
    for (const auto& c : cases) {
        const auto r = runInChild([&] {
            opened(c.vsamType);
            vsamHost().answers.assign(c.answers.begin(), c.answers.end());
            for (const Step& s : c.steps) run(s);
        });
        EXPECT_EQ(r.status, 255) << c.name;
        EXPECT_NE(r.output.find(c.message), std::string::npos) << c.name << ": " << r.output;
    }
}

// Requests the machine does not serve are logical errors, as on the
// mainframe: the request's result, its feedback code (register 15 = 8 and the
// error exit in the request routine), a line naming the DD, the cluster and
// the request, no host call (or the one host call that refused it, nothing
// stored), and the run goes on.
TEST_F(Vsam, RequestsNotServedAreLogicalErrors) {
    // The message is only the part after the DD and data set names, and where it ends in a
    // feedback code that is the decimal one in hexadecimal: 108 is X'6C', 44 is X'2C'. The key
    // ends at byte 3 because it has offset 1 and length 2, so a record or an area of 2 bytes is
    // too short for it.
    const struct {
        const char* name;
        int vsamType;
        std::vector<Step> steps;  // the last is refused
        int result, feedback;
        const char* message;
        // Needed where the host is asked at all. For the entry-sequenced update the first answer
        // serves the GET that reads "dd" and the second refuses the 3-byte rewrite.
        std::vector<Answer> answers{};
        std::size_t calls = 0;  // by the last step
        // Used by the GET of "A1234" into 3 bytes: the area is too short, but the program still
        // learns the length it needs, 5.
        uint32_t recLen = 0;    // the RPL's RECLEN after it, when not 0
    } cases[] = {
        {"PUT without RECLEN and AREALEN", VSAMHandler::VSAM_KSDS, {{Put, KEY | SEQ, "", 0, "", 0, 0, 0}},
         VSAMHandler::kLengthRefused, 108,
         "no record length given: RECLEN and AREALEN of the RPL are both 0 (register 15 = 8, feedback X'6C')"},
        {"PUT of a record that ends inside the key", VSAMHandler::VSAM_KSDS, {{Put, KEY | SEQ, "", 0, "A2", 0, 2}},
         VSAMHandler::kLengthRefused, 108, "a record of 2 bytes, too short for the key, which ends at byte 3"},
        {"PUT of a record longer than the cluster's", VSAMHandler::VSAM_KSDS,
         {{Put, KEY | SEQ, "", 0, "A20", 120, 120}}, VSAMHandler::kLengthRefused, 108,
         "a record of 120 bytes, more than the 100 of the cluster's records (register 15 = 8, feedback X'6C')",
         {{VEXA_ERR_RECORD_LENGTH}}, 1},
        {"GET of a record longer than the area", VSAMHandler::VSAM_KSDS, {{Get, KEY | SEQ, "", 0, "", 0, 0, 3}},
         VSAMHandler::kAreaTooShort, 44,
         "a record of 5 bytes, longer than its area of 3 bytes (register 15 = 8, feedback X'2C')", {{0, "A1234"}}, 1,
         5},
        {"GET into an area that ends inside the key", VSAMHandler::VSAM_KSDS, {{Get, KEY | SEQ, "", 0, "", 0, 0, 2}},
         VSAMHandler::kAreaTooShort, 44, "an area of 2 bytes, too short for the key, which ends at byte 3"},
        {"relative-record PUT shorter than the fixed length", VSAMHandler::VSAM_RRDS,
         {{Put, KEY | DIR, "", 5, "s5", 0, 2}}, VSAMHandler::kLengthRefused, 108,
         "a record of 2 bytes, not the 100 every record of a relative-record cluster holds"},
        {"entry-sequenced update PUT changing the length", VSAMHandler::VSAM_ESDS,
         {{Get, ADR | DIR | UPD, "", 300}, {Put, ADR | DIR | UPD, "", 300, "ddd", 0, 3}}, VSAMHandler::kLengthChanged,
         100, "a record of 3 bytes for update, not the length of the record it replaces", {{0, "dd", 300},
         {VEXA_ERR_RECORD_LENGTH}}, 1},
        {"ERASE after a generic POINT", VSAMHandler::VSAM_KSDS, {{Point, KEY | SEQ, "2", 0, "", 1}, {Erase}},
         VSAMOperation::kNoRecordForUpdate, 92,
         "ERASE with no record held for update: the last key was generic, 1 of the key's 2 bytes (register 15 = 8, "
         "feedback X'5C')"},
        {"POINT with a key length longer than the cluster's key", VSAMHandler::VSAM_KSDS,
         {{Point, KEY | SEQ, "200", 0, "", 3}}, VSAMOperation::kKeyLengthRefused, 112,
         "KEYLEN 3 of the RPL, longer than the cluster's key of 2 bytes (register 15 = 8, feedback X'70')"},
        {"update PUT right after a POINT", VSAMHandler::VSAM_KSDS,
         {{Point, KEY | SEQ, "20"}, {Put, KEY | SEQ | UPD, "", 0, "A20", 0, 3}}, VSAMOperation::kNoRecordForUpdate, 92,
         "PUT for update with no GET for update before it (register 15 = 8, feedback X'5C')"},
        {"update PUT of an entry-sequenced cluster before any GET", VSAMHandler::VSAM_ESDS,
         {{Put, ADR | SEQ | UPD, "", 0, "E1", 0, 2}}, VSAMOperation::kNoRecordForUpdate, 92,
         "PUT for update with no GET for update before it"},
        {"update PUT of a relative-record cluster before any GET", VSAMHandler::VSAM_RRDS,
         {{Put, KEY | SEQ | UPD, "", 0, "R1", 0, 2}}, VSAMOperation::kNoRecordForUpdate, 92,
         "PUT for update with no GET for update before it"},
        {"POINT of an entry-sequenced cluster", VSAMHandler::VSAM_ESDS, {{Point, KEY | SEQ, "20"}},
         VSAMOperation::kRequestNotServed, 104,
         "POINT is not served for an entry-sequenced cluster (register 15 = 8, feedback X'68')"},
        {"POINT of a relative-record cluster", VSAMHandler::VSAM_RRDS, {{Point, KEY | SEQ, "20"}},
         VSAMOperation::kRequestNotServed, 104, "POINT is not served for a relative-record cluster"},
        {"ERASE of a relative-record cluster", VSAMHandler::VSAM_RRDS, {{Erase}}, VSAMOperation::kRequestNotServed,
         104, "ERASE is not served for a relative-record cluster (register 15 = 8, feedback X'68')"},
        {"ERASE of an entry-sequenced cluster", VSAMHandler::VSAM_ESDS, {{Erase}},
         VSAMOperation::kEraseOfEntrySequenced, 80,
         "ERASE of an entry-sequenced cluster, whose records are never erased (register 15 = 8, feedback X'50')"},
    };
    for (const auto& c : cases) {
        const auto r = runInChild([&] {
            VSAMHandler& h = opened(c.vsamType);
            vsamHost().answers.assign(c.answers.begin(), c.answers.end());
            // Runs the steps that only prepare the last one. Writing i + 1 on the left avoids
            // subtracting from an unsigned size; the list still needs at least one step for back()
            // below.
            for (std::size_t i = 0; i + 1 < c.steps.size(); ++i) run(c.steps[i]);
            // Taken after the preparing steps, so that their host calls don't count against the
            // refused request.
            const std::size_t before = vsamHost().calls.size();
            const int result = run(c.steps.back());
            std::printf("result=%d feedback=%d calls=%zu\n", result, h.GetLastError(), vsamHost().calls.size() - before);
            std::printf("reclen=%u\n", mem().getUInt32Value(kRpl + 48));
        });
        if (c.recLen != 0) EXPECT_NE(r.output.find("reclen=" + std::to_string(c.recLen) + "\n"), std::string::npos) << c.name;
        EXPECT_EQ(r.status, 0) << c.name << ": " << r.output;
        // The refusal has to come as a message for the program's user and not through a failed
        // assertion.
        EXPECT_EQ(r.output.find("[ASSERT]"), std::string::npos) << c.name << ": " << r.output;
        // KSDS is the DD name that make uses by default, so it appears for every type of cluster
        // here. USER.CLUSTER is the name the scripted host returns.
        EXPECT_NE(r.output.find(std::string("TAVIX: DD KSDS: USER.CLUSTER: ") + c.message), std::string::npos)
            << c.name << ": " << r.output;
        // The newline closes the number, so that calls=1 can't match a longer count such as
        // calls=10.
        EXPECT_NE(r.output.find("result=" + std::to_string(c.result) + " feedback=" + std::to_string(c.feedback) +
                                " calls=" + std::to_string(c.calls) + "\n"),
                  std::string::npos)
            << c.name << ": " << r.output;
    }
}

TEST_F(Vsam, AreasOutsideTheStorageEndTheRunCleanly) {
    const struct {
        const char* name;
        // The first case has a good RPL with an area length that reaches past the storage. The
        // second has an RPL address with only 10 bytes left, too few for the 76 that a block takes
        // in these tests.
        uint64_t rpl;
        uint32_t areaLength;
    } cases[] = {{"record area past the end", kRpl, 0x7FFFFFFF}, {"RPL at the end", Memory::kSize - 10, 100}};
    for (const auto& c : cases) {
        const auto r = runInChild([&] {
            opened(VSAMHandler::VSAM_KSDS);
            placeRpl(kRpl, {Get, KEY | DIR, "20"});
            mem().setUInt32Value(kRpl + 52, c.areaLength);
            // Get is called directly because run would first build an RPL at the given address,
            // and that write would itself leave the storage in the second case.
            handler->Get(c.rpl);
        });
        EXPECT_EQ(r.status, 255) << c.name;
        EXPECT_NE(r.output.find("TAVIX: TRYING TO ACCESS PROTECTED ADDRESS"), std::string::npos) << c.name << r.output;
    }
}

TEST_F(Vsam, LocateModeBufferIsOneAndGoesBackToTheHeapAtClose) {
    VSAMHandler& h = opened(VSAMHandler::VSAM_KSDS);
    vsamHost().answers = {{0, "A10"}, {0, "A20"}};
    // The area word names the program's pointer field.
    Step locate{Get, KEY | SEQ | LOC};
    // This also sets kArg to 0, so an address found there after the GET was stored by the handler.
    placeRpl(kRpl, locate);
    // In locate mode this word points to the field that receives the record's address, so the
    // kArea set by placeRpl is replaced. The requests call Get directly, as run would put kArea
    // back.
    mem().setUInt32Value(kRpl + 32, kArg);
    ASSERT_EQ(h.Get(kRpl), 0);
    const uint32_t buffer = mem().getUInt32Value(kArg);
    ASSERT_NE(buffer, 0u);
    EXPECT_LT(buffer, 0x1000000u) << "below 16 MiB";
    EXPECT_EQ(text(buffer, 3), "A10");
    // Cleared so that the second GET has to store the address again, and an old value can't pass
    // the check.
    mem().setUInt32Value(kArg, 0);
    ASSERT_EQ(h.Get(kRpl), 0);
    EXPECT_EQ(mem().getUInt32Value(kArg), buffer) << "one buffer for every locate-mode GET";
    EXPECT_EQ(text(buffer, 3), "A20");
    EXPECT_EQ(h.Close(), 0);
    // A block of this size below 16 MiB lands on the buffer's address only if CLOSE has released
    // it; while still held, the heap couldn't give it out again.
    const uint64_t again = dataArea->allocHeap(32760, false, tavix::AMODE_24);
    EXPECT_EQ(again, buffer) << "the buffer went back to the heap";
    // The heap belongs to the whole suite, so the block goes back for the tests that follow.
    dataArea->getHeapManager()->releaseHeap(again);
}

TEST_F(Vsam, TwoRplsShareOneViewRepointed) {
    VSAMHandler& h = opened(VSAMHandler::VSAM_KSDS);
    vsamHost().answers = {{0, "A10"}, {0, "A20"}};
    run({Get}, kRpl);
    // The pointer is kept to show that the second RPL gets no wrapper of its own: the same object
    // is returned and now has the address of kRpl2. Whoever holds it sees the latest request's
    // RPL.
    RPLWrapper* view = h.GetRPL();
    run({Get}, kRpl2);
    EXPECT_EQ(h.GetRPL(), view);
    EXPECT_EQ(view->GetRPLAddr(), kRpl2);
}

// RBA: the host gives the record's address back through the key.
TEST_F(Vsam, EntrySequencedRequestsMakeTheseHostCallsAndGiveTheAddress) {
    opened(VSAMHandler::VSAM_ESDS);
    const int esds = VEXA_VSAM_ESDS;
    // In turn: the PUT gets address 200, the two sequential GETs read at 0 and 100, the direct GET
    // reads at 300, and the rewrite succeeds.
    vsamHost().answers = {{0, "", 200}, {0, std::string(100, 'a'), 0}, {0, "bb", 100}, {0, "cc", 300}, {0}};
    run({Put, KEY | SEQ, "", 0, "new", 0, 3});
    // Offset 64 of the RPL receives the address. placeRpl zeroed it, so the 200 can only come from
    // this request.
    EXPECT_EQ(mem().getInt32Value(kRpl + 64), 200);
    run({Get, ADR | SEQ});
    EXPECT_EQ(mem().getUInt32Value(kRpl + 48), 100u);
    EXPECT_EQ(mem().getInt32Value(kRpl + 64), 0);
    run({Get, ADR | SEQ});
    EXPECT_EQ(mem().getInt32Value(kRpl + 64), 100);
    run({Get, ADR | DIR | UPD, "", 300});
    // As long as "cc", the record it replaces, since an update may not change the length of an
    // entry-sequenced record.
    run({Put, ADR | DIR | UPD, "", 300, "dd", 0, 2});
    // The log has the number as it was before each call. The first read shows 200, left over from
    // the PUT, and the second shows 0, the address the first read returned, so the handler passes
    // on the number it keeps.
    const std::vector<Call> calls = {{"write", "0", 4, esds | VEXA_VSAM_APPEND, "new"},
                                     {"read2", "200", 4, esds | VEXA_VSAM_FIRST},
                                     {"read2", "0", 4, esds | VEXA_VSAM_NEXT},
                                     {"read2", "300", 4, esds | VEXA_VSAM_UPDATE},
                                     {"rewrite", "300", 4, esds, "dd"}};
    EXPECT_EQ(vsamHost().calls, calls);
}

TEST_F(Vsam, RelativeRecordRequestsMakeTheseHostCallsAndGiveTheNumber) {
    opened(VSAMHandler::VSAM_RRDS);
    const int rrds = VEXA_VSAM_RRDS;
    vsamHost().answers = {{0, "r7", 7}, {0, "r3", 3}, {0, "", 1}, {0}};
    run({Get, KEY | DIR, "", 7});
    EXPECT_EQ(mem().getInt32Value(kArg), 7);
    // The step puts 0 in the argument field, so the 3 found there afterwards is the number the
    // host gave for the record.
    run({Get, KEY | SEQ, "", 0});
    EXPECT_EQ(mem().getInt32Value(kArg), 3) << "sequential GETs give each record's number";
    // Starts a new log, so the list compared at the end holds only the two PUTs.
    resetVsamHost();
    // Set to the length of "s1" and "s5", because a record of any other length would be refused
    // without a host call.
    vsamHost().lrecl = 2;
    opened(VSAMHandler::VSAM_RRDS);
    vsamHost().answers = {{0, "", 1}, {0}};
    run({Put, KEY | SEQ, "", 0, "s1", 0, 2});
    EXPECT_EQ(mem().getInt32Value(kArg), 1);
    run({Put, KEY | DIR, "", 5, "s5", 0, 2});
    // The sequential PUT on a newly opened cluster starts at number 1 with the FIRST option,
    // though its argument was 0. The direct PUT takes its number, 5, from the argument and carries
    // no position option.
    const std::vector<Call> calls = {{"write", "1", 4, rrds | VEXA_VSAM_FIRST, "s1"},
                                     {"write", "5", 4, rrds, "s5"}};
    EXPECT_EQ(vsamHost().calls, calls);
}

} // namespace
