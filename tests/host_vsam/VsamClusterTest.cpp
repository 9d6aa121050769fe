// VSAM clusters through the record calls (x = -1): key-sequenced, entry-
// sequenced and relative-record requests, each table a run of calls on one
// descriptor with the results and records expected.
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstring>
#include <fstream>

#include "HostIoTest.h"
#include "support/BackgroundRun.h"
#include "support/ChildProcess.h"
#include "support/ProgramRunner.h"

namespace tavix::test {
namespace {

// The three modes differ in the last flag alone. Sequential and direct are both set, so one
// descriptor can take starts and next or previous reads as well as calls by key or number.
constexpr int kUpdate = VEXA_OPEN_SEQUENTIAL | VEXA_OPEN_DIRECT | VEXA_OPEN_INOUT;
constexpr int kOutputOnly = VEXA_OPEN_SEQUENTIAL | VEXA_OPEN_DIRECT | VEXA_OPEN_OUTPUT;
constexpr int kReadOnly = VEXA_OPEN_SEQUENTIAL | VEXA_OPEN_DIRECT | VEXA_OPEN_INPUT;

// Short names keep the step tables readable. ESDS and RRDS do more than shorten: run() takes a
// step as numbered when its flags hold either of them, whatever DD it plays on.
constexpr int KEQ = VEXA_VSAM_KEQ, KGE = VEXA_VSAM_KGE, FIRST = VEXA_VSAM_FIRST, NEXT = VEXA_VSAM_NEXT,
              PREV = VEXA_VSAM_PREVIOUS, PEEK = VEXA_VSAM_PEEK, IN_RECORD = VEXA_VSAM_KEY_IN_RECORD,
              ESDS = VEXA_VSAM_ESDS, RRDS = VEXA_VSAM_RRDS;

// Reopen is no record call: play() answers it with a new descriptor and it does not get as far as
// run().
enum class Call { Reopen, Write, Rewrite, Read, Start, Delete };

// One call. Key-sequenced: `key` is the key bytes (with IN_RECORD placed at
// the key offset of a record area); numbered clusters: `number` is the host
// int passed (when not 0 or the call is a numbered one).
struct Step {
    // Read by run() to choose the call, except for Reopen, which play() takes first.
    Call call;
    int flags;
    // Without blanks for the offset, even with IN_RECORD: run() puts those in front. Left empty
    // for sequential calls and for writes and rewrites whose record holds the key.
    std::string key;
    // A read expected to fail with VEXA_ERR_RECORD_LENGTH uses only the size of this text, as the
    // length of the area offered. With other failures of a read it is not looked at.
    std::string record;  // written, or expected from a read
    int result;
    // Sequential calls and appends are passed -1 instead, so the right number can only come from
    // the call. Compared after success only; in a failed sequential step it merely shows in the
    // trace.
    int number = 0;      // numbered: passed in (direct calls) and expected back
};

// Both the cluster's definition and the record areas built by run() use this, so they agree: in "5
// CCC" bytes 0 and 1 are "5 " and the key is bytes 2 to 4.
constexpr int kKeyOffset = 2;

// A key-sequenced cluster of LRECL 20 with 3-byte keys at offset 2, and an
// entry-sequenced (LRECL 20) and a relative-record (LRECL 10) cluster.
class VsamIo : public HostIoTest {
protected:
    void SetUp() override {
        HostIoTest::SetUp();
        // With 3 key bytes at offset 2, a record needs at least 2 + 3 = 5 bytes to hold its key,
        // and at most 20 fit. The length tests step just past both limits.
        defineCluster("PAY.KSDS", "KSDS", 20, 3, kKeyOffset);
        defineCluster("LOG.ESDS", "ESDS", 20);
        defineCluster("SLOT.RRDS", "RRDS", 10);
        setDd("KSDS", "DSN=PAY.KSDS");
        setDd("ESDS", "DSN=LOG.ESDS,DISP=OLD");
        setDd("RRDS", "DSN=SLOT.RRDS");
    }
    void TearDown() override {
        // Results are ignored, as this is only cleaning up. Whatever Reopen steps left open is
        // closed here too, before the base fixture takes its own things down.
        for (int fd : opened_) vexa_batch_close(fd, 0);
        HostIoTest::TearDown();
    }

    // Key length and offset stay 0 for the clusters without keys, which is what the catalog is
    // later expected to answer for them. A failed ASSERT returns from this helper alone; the
    // caller goes on.
    void defineCluster(const std::string& name, const std::string& dsorg, int lrecl, int keyLength = 0,
                       int keyOffset = 0) {
        host::CatalogEntry entry = newEntry(name, dsorg, "", lrecl, 0, keyLength, keyOffset);
        ASSERT_EQ(host::completeNewEntry(entry), "");
        ASSERT_EQ(host::defineDataSet(entry), 0);
    }

    // A descriptor got here is closed by TearDown, so a test that closes one itself has to take it
    // out of opened_ or use open() directly. A negative result is an error code, handed back for
    // the caller to check and not kept.
    int openCluster(const std::string& ddname, int mode = kUpdate) {
        const int fd = open(ddname, mode);
        if (fd >= 0) opened_.push_back(fd);
        return fd;
    }

    // The key pointer is null because IN_RECORD has the key taken from the record at the cluster's
    // key offset. Tables write the same way through run(), with a key length of 0 instead of 3.
    static int putKeyed(int fd, const std::string& record) {
        return vexa_batch_write(fd, -1, nullptr, 3, record.data(), static_cast<int>(record.size()), IN_RECORD);
    }

    // Uses open() and not openCluster(), because the descriptor is closed here and its number may
    // be given again to the test's own open. The test then starts from a fresh open position,
    // untouched by the loading.
    void loadKeyed(const std::vector<std::string>& records) {
        const int fd = open("KSDS", kUpdate);
        ASSERT_GE(fd, 0);
        for (const std::string& record : records) EXPECT_EQ(putKeyed(fd, record), 0) << record;
        EXPECT_EQ(vexa_batch_close(fd, 0), 0);
    }

    // Runs the steps on a descriptor of ddname (reopened by Reopen steps).
    void play(const std::string& ddname, const std::vector<Step>& steps) {
        // A fresh descriptor per call of play(), so each table begins at the open position. One
        // from an earlier table in the same test stays open beside it.
        int fd = openCluster(ddname);
        ASSERT_GE(fd, 0);
        int index = 0;
        for (const Step& step : steps) {
            // Steps are counted from 1, Reopen steps included, so a failure can be found in its
            // table by counting rows.
            SCOPED_TRACE("step " + std::to_string(++index) + " key '" + step.key + "' number " +
                         std::to_string(step.number));
            // The former descriptor is not closed; it stays in opened_ until TearDown. What a
            // Reopen step gives is a new position on the same cluster, not a cluster closed and
            // opened again.
            if (step.call == Call::Reopen) {
                fd = openCluster(ddname);
                ASSERT_GE(fd, 0);
                continue;
            }
            // EXPECT lets the table go on after a wrong result. Later steps depend on the position
            // left by earlier ones, so the first failure reported is the one to look at.
            EXPECT_EQ(run(fd, step), step.result);
        }
    }

    // Makes one call and returns its result for the caller to compare; the record read and the
    // number given back are checked in here. The expected result is used only to choose the length
    // of a read's area, so tests calling this directly must compare the returned value themselves.
    static int run(int fd, const Step& s) {
        const bool numbered = (s.flags & (ESDS | RRDS)) != 0;
        // Sequential calls get their number back; a direct one passes it.
        int number = (s.flags & (FIRST | NEXT | PREV | VEXA_VSAM_APPEND)) != 0 ? -1 : s.number;
        // Key-sequenced: the key bytes, or a record area holding them.
        std::string keyArea = (s.flags & IN_RECORD) != 0 ? std::string(kKeyOffset, ' ') + s.key : s.key;
        // For numbered clusters the key is the address of `number`, which serves both ways: passed
        // in by direct calls, filled in by sequential ones. With IN_RECORD the pointer is to the
        // start of the record area, not to the key in it. An empty key becomes a null pointer.
        const void* key = numbered ? static_cast<const void*>(&number)
                                   : s.key.empty() ? nullptr : static_cast<const void*>(keyArea.data());
        // The blanks before a key in a record area are not counted: "B" with IN_RECORD makes the
        // area "  B" with length 1, a generic key. Numbered keys have the 4 bytes of an int.
        const int keyLength = numbered ? 4 : static_cast<int>(s.key.size());
        const int size = static_cast<int>(s.record.size());
        int result = VEXA_ERR_BAD_REQUEST;
        switch (s.call) {
        case Call::Write: result = vexa_batch_write(fd, -1, key, keyLength, s.record.data(), size, s.flags); break;
        case Call::Rewrite: result = vexa_batch_rewrite(fd, -1, key, keyLength, s.record.data(), size, s.flags); break;
        case Call::Start: result = vexa_batch_start(fd, -1, key, keyLength, s.flags); break;
        case Call::Delete: result = vexa_batch_delete(fd, -1, key, keyLength, s.flags); break;
        case Call::Read: {
            // Has room for the longest record of the three clusters, LRECL 20.
            std::string area(20, '\0');
            // The key pointer is cleared so that the key can come only from the area, which the
            // record found then overwrites. For "BBB" the area starts as two blanks, BBB and zero
            // bytes.
            if (!numbered && (s.flags & IN_RECORD) != 0) {  // the key lies in the area
                area.replace(0, keyArea.size(), keyArea);
                key = nullptr;
            }
            // In: the room in the area; out: the length of the record read. An expected length
            // error offers just the size of the step's text: "2 AB" gives 4 bytes, one too few for
            // "2 ABB".
            int length = s.result == VEXA_ERR_RECORD_LENGTH ? size : 20;
            result = vexa_batch_read2(fd, -1, key, keyLength, area.data(), &length, s.flags);
            // The area is compared only up to the length given back, so a record shorter than the
            // 20 bytes offered must come with its own length.
            if (result == 0) {
                EXPECT_EQ(area.substr(0, length), s.record);
            }
            break;
        }
        case Call::Reopen: break;
        }
        // Direct calls must leave the number as passed. A KGE start at slot 4 that lands on slot 7
        // still has 4 afterwards; the read that follows tells the 7.
        if (numbered && result == 0) {
            EXPECT_EQ(number, s.number) << "the number given back";
        }
        return result;
    }

    // Descriptors TearDown has still to close. Numbers are given out again after a close, so one
    // closed by a test must not stay listed.
    std::vector<int> opened_;
};

// Loaded out of key order on purpose: the leading digit is the record's place by key, so reads in
// sequence must give 1 to 5. ABB and ABC share "AB" for the generic starts.
const std::vector<std::string> kFive = {"5 CCC", "1 AAA", "3 ABC long", "2 ABB", "4 BBB"};

// After a read the position lies past that record in either direction: NEXT gives the one after
// it, PREV the one before. After a start it lies at the record found, which the next read gives
// whichever way it goes. A start or direct read that finds nothing moves nothing: after "2 ABB"
// the failed start at ABD is followed by "3 ABC long".
TEST_F(VsamIo, KeySequencedPositionFollowsStartsAndReads) {
    loadKeyed(kFive);
    play("KSDS", {
                     {Call::Read, PREV, "", "5 CCC", 0},  // from the open position: the last record
                     {Call::Read, PREV, "", "4 BBB", 0},
                     {Call::Read, NEXT, "", "5 CCC", 0},  // after BBB
                     {Call::Read, NEXT, "", "", VEXA_ERR_END_OF_DATA},
                     {Call::Reopen, 0, "", "", 0},
                     {Call::Read, NEXT, "", "1 AAA", 0},  // from the open position: the first
                     {Call::Read, PREV, "", "", VEXA_ERR_END_OF_DATA},
                     {Call::Start, KEQ, "ABB", "", 0},
                     {Call::Read, NEXT, "", "2 ABB", 0},  // at the record found
                     {Call::Start, KEQ, "ABB", "", 0},
                     {Call::Read, PREV, "", "2 ABB", 0},  // either way
                     {Call::Read, PREV, "", "1 AAA", 0},
                     {Call::Start, KEQ, "AB", "", 0},  // generic: the first whose key begins AB
                     {Call::Read, NEXT, "", "2 ABB", 0},
                     {Call::Start, KEQ, "ABD", "", VEXA_ERR_NOT_FOUND},
                     {Call::Read, NEXT, "", "3 ABC long", 0},  // the position stayed
                     {Call::Start, KGE, "ABD", "", 0},
                     {Call::Read, NEXT, "", "4 BBB", 0},
                     {Call::Start, KGE | IN_RECORD, "B", "", 0},  // generic, from a record area
                     {Call::Read, NEXT, "", "4 BBB", 0},
                     {Call::Start, KGE, "CCD", "", VEXA_ERR_NOT_FOUND},
                     {Call::Start, KEQ, "X", "", VEXA_ERR_NOT_FOUND},
                     {Call::Read, 0, "AAA", "1 AAA", 0},  // direct
                     {Call::Read, NEXT, "", "2 ABB", 0},  // after the record read directly
                     {Call::Read, IN_RECORD, "BBB", "4 BBB", 0},
                     {Call::Read, PREV, "", "3 ABC long", 0},
                     {Call::Read, 0, "QQQ", "", VEXA_ERR_NOT_FOUND},
                     {Call::Read, KGE | IN_RECORD, "ABD", "4 BBB", 0},  // skip-sequential
                     {Call::Read, KGE, "CCD", "", VEXA_ERR_NOT_FOUND},
                     {Call::Read, NEXT, "", "5 CCC", 0},
                 });
}

// The position belongs to a place among the keys, not to a stored record. After "5 CCC" is read,
// AAA is deleted and ABD written; PREV then gives ABD, as the keys are now ABB, ABC, ABD, CCC. The
// reads after Reopen go through exactly these four, showing that the refused changes left nothing
// behind.
TEST_F(VsamIo, KeySequencedChangesLeaveThePosition) {
    loadKeyed(kFive);
    play("KSDS", {
                     {Call::Start, KEQ, "ABC", "", 0},
                     {Call::Read, NEXT, "", "3 ABC long", 0},
                     {Call::Delete, 0, "BBB", "", 0},
                     {Call::Read, NEXT, "", "5 CCC", 0},  // the deleted record is passed
                     {Call::Delete, 0, "BBB", "", VEXA_ERR_NOT_FOUND},
                     {Call::Delete, IN_RECORD, "AAA", "", 0},
                     {Call::Write, IN_RECORD, "", "6 ABD", 0},
                     {Call::Read, PREV, "", "6 ABD", 0},  // written, the position unchanged
                     {Call::Write, IN_RECORD, "", "7 ABD again", VEXA_ERR_DUPLICATE},
                     {Call::Rewrite, IN_RECORD, "", "6 ABD new", 0},
                     {Call::Read, 0, "ABD", "6 ABD new", 0},
                     {Call::Rewrite, IN_RECORD, "", "8 ZZZ", VEXA_ERR_NOT_FOUND},
                     {Call::Delete, 0, "AB", "", VEXA_ERR_BAD_REQUEST},  // a delete takes the whole key
                     {Call::Reopen, 0, "", "", 0},
                     {Call::Read, NEXT, "", "2 ABB", 0},
                     {Call::Read, NEXT, "", "3 ABC long", 0},
                     {Call::Read, NEXT, "", "6 ABD new", 0},
                     {Call::Read, NEXT, "", "5 CCC", 0},
                     {Call::Read, NEXT, "", "", VEXA_ERR_END_OF_DATA},
                 });
}

// Each peek is followed by a read showing that nothing moved: AAA is peeked at twice and still
// read next. The direct peek at CCC finds its record, yet NEXT goes on with ABB, after the last
// real read.
TEST_F(VsamIo, APeekLeavesThePosition) {
    loadKeyed(kFive);
    play("KSDS", {
                     {Call::Read, NEXT | PEEK, "", "1 AAA", 0},
                     {Call::Read, NEXT | PEEK, "", "1 AAA", 0},
                     {Call::Read, NEXT, "", "1 AAA", 0},
                     {Call::Read, NEXT | PEEK, "", "2 ABB", 0},
                     {Call::Read, PREV | PEEK, "", "", VEXA_ERR_END_OF_DATA},
                     {Call::Read, PEEK, "CCC", "5 CCC", 0},
                     {Call::Read, NEXT, "", "2 ABB", 0},
                     {Call::Read, NEXT, "", "3 ABC long", 0},
                 });
}

// The long texts have 21 bytes, one over the LRECL; "9 DD" has 4, one short of the end of the key
// at 5. The refused read of ABB must not move the position, or a caller could not try again with a
// larger area.
TEST_F(VsamIo, RecordLengthsOutsideTheClusterOrTheAreaAreRefused) {
    loadKeyed(kFive);
    play("KSDS", {
                     {Call::Write, IN_RECORD, "", "9 DDD 456789012345678", VEXA_ERR_RECORD_LENGTH},  // LRECL 20
                     {Call::Write, IN_RECORD, "", "9 DD", VEXA_ERR_RECORD_LENGTH},  // ends in the key
                     {Call::Rewrite, IN_RECORD, "", "1 AAA 456789012345678", VEXA_ERR_RECORD_LENGTH},
                     {Call::Read, NEXT, "", "1 AAA", 0},
                     {Call::Read, NEXT, "", "2 AB", VEXA_ERR_RECORD_LENGTH},  // an area of 4 bytes
                     {Call::Read, NEXT, "", "2 ABB", 0},  // the long one stays next, for a larger area
                     {Call::Read, NEXT, "", "3 ABC long", 0},
                     {Call::Read, IN_RECORD, "BBB", "2 AB", VEXA_ERR_RECORD_LENGTH},  // no room for the key
                 });
    // "abcdef" is well below the LRECL of 20, so it is the stored length of 5 that refuses it. A
    // rewrite of another length would not fit between the addresses of its neighbours.
    play("ESDS", {
                     {Call::Write, ESDS | VEXA_VSAM_APPEND, "", "", VEXA_ERR_RECORD_LENGTH},
                     {Call::Write, ESDS | VEXA_VSAM_APPEND, "", "abcde", 0, 0},
                     {Call::Rewrite, ESDS, "", "abcdef", VEXA_ERR_RECORD_LENGTH, 0},  // keeps its length
                     {Call::Rewrite, ESDS, "", "ABCDE", 0, 0},
                 });
}

// An address is the sum of the lengths before it: "first" at 0, "second!" at 5, "3rd" at 5 + 7 =
// 12, "fourth" at 12 + 3 = 15. Addresses inside a record, such as 6 and 13, find nothing. After
// Reopen the append of "fourth" leaves the position alone, so NEXT still starts with "first".
TEST_F(VsamIo, EntrySequencedAddressesCountTheBytesBefore) {
    constexpr int APPEND = VEXA_VSAM_APPEND;
    play("ESDS", {
                     {Call::Write, ESDS | APPEND, "", "first", 0, 0},
                     {Call::Write, ESDS | APPEND, "", "second!", 0, 5},
                     {Call::Write, ESDS | APPEND, "", "3rd", 0, 12},
                     {Call::Read, ESDS, "", "second!", 0, 5},
                     {Call::Read, ESDS, "", "", VEXA_ERR_NOT_FOUND, 6},
                     {Call::Read, ESDS | NEXT, "", "3rd", 0, 12},  // after the record read
                     {Call::Read, ESDS | FIRST, "", "first", 0, 0},
                     {Call::Read, ESDS | NEXT, "", "second!", 0, 5},
                     {Call::Read, ESDS | PREV, "", "first", 0, 0},
                     {Call::Rewrite, ESDS, "", "SECOND!", 0, 5},
                     {Call::Rewrite, ESDS, "", "xxx", VEXA_ERR_NOT_FOUND, 13},
                     {Call::Delete, ESDS, "", "", VEXA_ERR_BAD_REQUEST, 0},
                     {Call::Reopen, 0, "", "", 0},
                     {Call::Write, ESDS | APPEND, "", "fourth", 0, 15},
                     {Call::Read, ESDS | NEXT, "", "first", 0, 0},
                     {Call::Read, ESDS | NEXT, "", "SECOND!", 0, 5},
                     {Call::Read, ESDS | PREV | PEEK, "", "first", 0, 0},
                     {Call::Read, ESDS | FIRST | PEEK, "", "first", 0, 0},
                     {Call::Read, ESDS | NEXT, "", "3rd", 0, 12},
                     {Call::Read, ESDS | NEXT, "", "fourth", 0, 15},
                     {Call::Read, ESDS | NEXT, "", "", VEXA_ERR_END_OF_DATA, 15},
                 });
}

// Slots count from 1, so number 0 is not found. Unlike a keyed write, a write with NEXT moves the
// position: after "seven" is read, "eight" goes to slot 8 and PREV then gives slot 7. After a
// start the slot found is itself the next one, so a write there is a duplicate. The last reads
// pass slot 7, deleted before the Reopen.
TEST_F(VsamIo, RelativeRecordSlotsMayStayEmpty) {
    play("RRDS", {
                     {Call::Write, RRDS, "", "three", 0, 3},
                     {Call::Write, RRDS, "", "one", 0, 1},
                     {Call::Write, RRDS, "", "seven", 0, 7},
                     {Call::Write, RRDS, "", "again", VEXA_ERR_DUPLICATE, 3},
                     {Call::Write, RRDS, "", "zero", VEXA_ERR_NOT_FOUND, 0},
                     {Call::Read, RRDS | NEXT, "", "one", 0, 1},  // empty slots are passed
                     {Call::Read, RRDS | NEXT, "", "three", 0, 3},
                     {Call::Read, RRDS | NEXT, "", "seven", 0, 7},
                     {Call::Read, RRDS | NEXT, "", "", VEXA_ERR_END_OF_DATA, 7},
                     {Call::Read, RRDS, "", "", VEXA_ERR_NOT_FOUND, 2},
                     {Call::Write, RRDS | NEXT, "", "eight", 0, 8},  // the slot after the position
                     {Call::Read, RRDS | PREV, "", "seven", 0, 7},
                     {Call::Start, RRDS | KEQ, "", "", 0, 3},
                     {Call::Write, RRDS | NEXT, "", "taken", VEXA_ERR_DUPLICATE, 3},
                     {Call::Start, RRDS | KGE, "", "", 0, 4},
                     {Call::Read, RRDS | NEXT, "", "seven", 0, 7},
                     {Call::Rewrite, RRDS, "", "THREE", 0, 3},
                     {Call::Rewrite, RRDS, "", "two", VEXA_ERR_NOT_FOUND, 2},
                     {Call::Delete, RRDS, "", "", 0, 7},
                     {Call::Read, RRDS, "", "", VEXA_ERR_NOT_FOUND, 7},
                     {Call::Reopen, 0, "", "", 0},
                     {Call::Write, RRDS | FIRST, "", "taken", VEXA_ERR_DUPLICATE, 1},  // from slot 1
                     {Call::Read, RRDS, "", "one", 0, 1},
                     {Call::Write, RRDS | NEXT, "", "two", 0, 2},
                     {Call::Write, RRDS | NEXT, "", "taken", VEXA_ERR_DUPLICATE, 3},
                     {Call::Read, RRDS | FIRST, "", "one", 0, 1},
                     {Call::Read, RRDS | NEXT, "", "two", 0, 2},
                     {Call::Read, RRDS | NEXT, "", "THREE", 0, 3},
                     {Call::Read, RRDS | NEXT, "", "eight", 0, 8},
                 });
}

// Both descriptors stand after AAA when the writer adds AAB and deletes ABB. The reader must meet
// the new record and pass the deleted one, and the writer's own changes must not have moved it:
// its next record is AAB too.
TEST_F(VsamIo, TwoDescriptorsKeepTheirOwnPositionsAndSeeEachOthersChanges) {
    loadKeyed(kFive);
    const int reader = openCluster("KSDS");
    const int writer = openCluster("KSDS");
    ASSERT_GE(reader, 0);
    ASSERT_GE(writer, 0);
    EXPECT_EQ(run(reader, {Call::Read, NEXT, "", "1 AAA", 0}), 0);
    EXPECT_EQ(run(writer, {Call::Read, NEXT, "", "1 AAA", 0}), 0);
    EXPECT_EQ(putKeyed(writer, "6 AAB"), 0);
    EXPECT_EQ(run(writer, {Call::Delete, 0, "ABB", "", 0}), 0);
    EXPECT_EQ(run(reader, {Call::Read, NEXT, "", "6 AAB", 0}), 0);
    EXPECT_EQ(run(reader, {Call::Read, NEXT, "", "3 ABC long", 0}), 0);
    EXPECT_EQ(run(writer, {Call::Read, NEXT, "", "6 AAB", 0}), 0);
}

TEST_F(VsamIo, AnotherProgramsChangesShowWithinTheirTime) {
    loadKeyed(kFive);
    // Opened for input only, since a descriptor that may write would lock the cluster against the
    // load below.
    const int reader = openCluster("KSDS", kReadOnly);
    ASSERT_GE(reader, 0);
    // Reading before the load gives the reader a view of the cluster without AAB, which it has to
    // give up later.
    EXPECT_EQ(run(reader, {Call::Read, NEXT, "", "1 AAA", 0}), 0);
    // Another program (no connection of this process crosses a fork) adds AAB.
    const std::string records = (root_.path() / "records.txt").string();
    // The temporary stream is closed at the end of the statement, so the file is complete before
    // the program starts.
    std::ofstream(records) << "1 AAA\n6 AAB\n2 ABB\n";
    RunOptions options;
    options.env["TAVIX_DSROOT"] = rootPath();
    const RunResult load = runProgram(builtProgram("tavixds"), {"load", "PAY.KSDS", records}, options);
    ASSERT_EQ(load.status, 0) << load.err;
    usleep(50000);  // more than a reader keeps one snapshot
    // AAB sorts between AAA and ABB, so the same descriptor must find it next without being
    // reopened.
    EXPECT_EQ(run(reader, {Call::Read, NEXT, "", "6 AAB", 0}), 0);
}

// The descriptors of a process share its cluster, whatever they open it for;
// one that may write locks the cluster against writers of other processes,
// tavixds load and delete among them, until the last such descriptor closes.
TEST_F(VsamIo, WritersOfOneProcessShareTheClusterAndLockOutOthers) {
    const int first = openCluster("KSDS");
    const int second = openCluster("KSDS");
    const int outputOnly = openCluster("KSDS", kOutputOnly);
    const int reader = openCluster("KSDS", kReadOnly);
    ASSERT_GE(first, 0);
    ASSERT_GE(second, 0);
    ASSERT_GE(outputOnly, 0);
    ASSERT_GE(reader, 0);
    // The reader's own mode decides: its write is refused although other descriptors of this
    // process may write to the cluster.
    EXPECT_EQ(putKeyed(reader, "1 AAA"), VEXA_ERR_BAD_REQUEST);
    EXPECT_EQ(putKeyed(first, "1 AAA"), 0);
    EXPECT_EQ(putKeyed(outputOnly, "2 ABB"), 0);
    EXPECT_EQ(run(second, {Call::Read, 0, "ABB", "2 ABB", 0}), 0);
    EXPECT_EQ(run(reader, {Call::Read, 0, "AAA", "1 AAA", 0}), 0);

    host::resetProcessCatalog();  // no catalog connection crosses the fork
    // Forks anew at each call, so it tells the state of the lock at that moment. True means that
    // both writing modes were refused in the other process with VEXA_ERR_LOCKED.
    const auto othersLockedOut = [&] {
        const ChildResult child = runInChild([&] {
            // _exit: the parent's stores are not the child's to close.
            _exit(open("KSDS", kUpdate) == VEXA_ERR_LOCKED && open("KSDS", kOutputOnly) == VEXA_ERR_LOCKED ? 0 : 1);
        });
        return child.status == 0;
    };
    EXPECT_TRUE(othersLockedOut());
    RunOptions options;
    options.env["TAVIX_DSROOT"] = rootPath();
    const std::string records = (root_.path() / "records.txt").string();
    std::ofstream(records) << "9 ZZZ\n";
    // The delete must be refused like the load, or the cluster would be gone for the checks that
    // follow.
    for (const std::vector<std::string>& verb : {std::vector<std::string>{"load", "PAY.KSDS", records},
                                                 std::vector<std::string>{"delete", "PAY.KSDS"}}) {
        const RunResult refused = runProgram(builtProgram("tavixds"), verb, options);
        EXPECT_EQ(refused.status, 255) << verb[0];
        EXPECT_NE(refused.err.find("PAY.KSDS is locked: in use by another process"), std::string::npos)
            << refused.err;
    }
    // The output-only descriptor is left for last: it reads nothing, but must hold the lock as the
    // update ones do.
    for (const int fd : {first, second}) EXPECT_EQ(vexa_batch_close(fd, 0), 0);
    EXPECT_TRUE(othersLockedOut()) << "one writer is still open";
    EXPECT_EQ(vexa_batch_close(outputOnly, 0), 0);
    // The reader is still open here, so a descriptor for input does not keep other processes from
    // writing.
    EXPECT_FALSE(othersLockedOut());
    // The other three are closed already; TearDown must not close their numbers a second time.
    opened_ = {reader};
    EXPECT_EQ(run(reader, {Call::Read, 0, "ABB", "2 ABB", 0}), 0);
}

// A writer keeps its database to itself only while no other process has the
// cluster open: tavixds print gets in while the writer goes on writing.
TEST_F(VsamIo, AnotherProcessReadsWhileTheWriterGoesOn) {
    const int writer = openCluster("KSDS");
    ASSERT_GE(writer, 0);
    ASSERT_EQ(putKeyed(writer, "1 AAA"), 0);  // now kept to itself
    RunOptions options;
    options.env["TAVIX_DSROOT"] = rootPath();
    BackgroundRun print(builtProgram("tavixds"), {"print", "PAY.KSDS"}, options, root_.path());
    // Goes on until the record is printed or the program ends; the count only bounds the loop
    // should neither happen.
    for (int key = 0; key < 100000 && !print.waitForOutput("|1 AAA|", 0) && print.running(); ++key) {
        char record[8];
        std::snprintf(record, sizeof record, "x %03d", key % 1000);
        // The result is ignored: from the 1001st turn on the keys 000 to 999 come round again and
        // are refused as duplicates. What matters is that the writer keeps making requests.
        putKeyed(writer, record);
    }
    const RunResult printed = print.finish("");
    EXPECT_EQ(printed.status, 0) << printed.err;
    EXPECT_NE(printed.out.find("|1 AAA|"), std::string::npos) << printed.out;
}

// A writer that makes no further request (it computes, or waits for an
// operator's reply) keeps no reader out.
TEST_F(VsamIo, AnIdleWriterLetsReadersIn) {
    const int writer = openCluster("KSDS");
    ASSERT_GE(writer, 0);
    ASSERT_EQ(putKeyed(writer, "1 AAA"), 0);
    RunOptions options;
    options.env["TAVIX_DSROOT"] = rootPath();
    // If the writer did keep the reader out, the run would end at this limit and fail instead of
    // waiting on.
    options.timeoutSeconds = 5;
    const RunResult printed = runProgram(builtProgram("tavixds"), {"print", "PAY.KSDS"}, options);
    EXPECT_EQ(printed.status, 0) << printed.err;
    EXPECT_NE(printed.out.find("|1 AAA|"), std::string::npos) << printed.out;
}

TEST_F(VsamIo, RecordCallsTellClustersFromOtherDataSets) {
    define("PLAIN.PS", "PS", "F", 5);
    setDd("PS", "DSN=PLAIN.PS");
    const int cluster = openCluster("KSDS");
    const int plain = openCluster("PS", kInout);
    ASSERT_GE(cluster, 0);
    ASSERT_GE(plain, 0);
    const std::string record = "1 AAA";
    // The record is 5 bytes long, a length both data sets take, so it is the x argument that gets
    // each call refused: 0 on a cluster, -1 on a data set that is none.
    EXPECT_EQ(vexa_batch_write(cluster, 0, nullptr, 0, record.data(), 5, IN_RECORD), VEXA_ERR_BAD_REQUEST);
    EXPECT_EQ(vexa_batch_write(plain, -1, nullptr, 0, record.data(), 5, 0), VEXA_ERR_BAD_REQUEST);
    EXPECT_EQ(vexa_batch_default_naix(cluster, 0), 0);
    EXPECT_EQ(vexa_batch_default_naix(cluster, 1), VEXA_ERR_BAD_REQUEST) << "no alternate indexes";
}

TEST_F(VsamIo, AReusedDescriptorTakesTheKindOfItsNewDataSet) {
    define("PLAIN.PS", "PS", "F", 5);
    setDd("PS", "DSN=PLAIN.PS");
    const std::string record = "1 AAA";
    // The first two opens go past openCluster() because the test closes them itself and wants the
    // same number back; only the last is left to TearDown.
    const int cluster = open("KSDS", kUpdate);
    ASSERT_GE(cluster, 0);
    ASSERT_EQ(vexa_batch_close(cluster, 0), 0);
    const int plain = open("PS", kInout);
    ASSERT_EQ(plain, cluster) << "the closed descriptor is given again";
    EXPECT_EQ(vexa_batch_write(plain, -1, nullptr, 0, record.data(), 5, 0), VEXA_ERR_BAD_REQUEST);
    // The same call as above but for x, now taken: the number no longer counts as a cluster's.
    EXPECT_EQ(vexa_batch_write(plain, 0, nullptr, 0, record.data(), 5, 0), 0);
    ASSERT_EQ(vexa_batch_close(plain, 0), 0);
    const int again = openCluster("KSDS");
    ASSERT_EQ(again, plain);
    EXPECT_EQ(vexa_batch_write(again, 0, nullptr, 0, record.data(), 5, IN_RECORD), VEXA_ERR_BAD_REQUEST);
    // Success, not a duplicate, also shows that the record written while the number stood for
    // PLAIN.PS did not reach the cluster.
    EXPECT_EQ(putKeyed(again, record), 0);
}

TEST_F(VsamIo, CatalogAnswersDescribeTheClusters) {
    struct Case {
        const char* ddname;
        int vsamType, lrecl, keyOffset, keyLength;
    } cases[] = {{"KSDS", 2, 20, 2, 3}, {"ESDS", 1, 20, 0, 0}, {"RRDS", 4, 10, 0, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.ddname);
        // Each value compared below starts as something other than the answer expected. Offset and
        // length begin at -1 because 0 is a right answer for two of the clusters, and must be seen
        // to come from the call.
        int type = 0, vsamType = 0, attributes = -1, lrecl = 0, minimum = -1, ci = 0, record = 0, offset = -1,
            length = -1;
        ASSERT_EQ(vexa_dcb_get_type(dcbs(c.ddname), &type, nullptr), 0);
        EXPECT_EQ(type, VEXA_TYPE_VSAM);
        ASSERT_EQ(vexa_dcb_vsamtype(dcbs(c.ddname), 0, &vsamType, &attributes), 0);
        EXPECT_EQ(vsamType, c.vsamType);
        // Index 0 is the cluster itself; 1 would be an alternate index, and these clusters have
        // none.
        EXPECT_EQ(vexa_dcb_vsamtype(dcbs(c.ddname), 1, &vsamType, &attributes), VEXA_ERR_BAD_REQUEST);
        ASSERT_EQ(vexa_dcb_maxlrecl(dcbs(c.ddname), &lrecl, &minimum), 0);
        EXPECT_EQ(lrecl, c.lrecl);
        ASSERT_EQ(vexa_dcb_cisize(dcbs(c.ddname), 0, &ci, &record), 0);
        EXPECT_EQ(ci, 4096);
        ASSERT_EQ(vexa_dcb_key_info(dcbs(c.ddname), 0, &offset, &length), 0);
        EXPECT_EQ(offset, c.keyOffset);
        EXPECT_EQ(length, c.keyLength);
    }
}

TEST_F(VsamIo, ARecordWrittenSurvivesAWriterKilledRightAfter) {
    host::resetProcessCatalog();  // no catalog connection crosses the fork
    int written[2];
    ASSERT_EQ(pipe(written), 0);
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        close(written[0]);
        const int fd = open("KSDS", kUpdate);
        // The child sends 'y' only after the write has returned success, so from then on the
        // record has to outlast it.
        const char told = fd >= 0 && putKeyed(fd, "1 AAA kept") == 0 ? 'y' : 'n';
        if (::write(written[1], &told, 1) != 1) _exit(1);
        pause();  // killed here
        _exit(2);
    }
    // The parent must drop its own copy of the write end: otherwise, if the child died before
    // answering, the read below would wait forever instead of meeting the end of the pipe.
    close(written[1]);
    char told = 0;
    ASSERT_EQ(read(written[0], &told, 1), 1);
    close(written[0]);
    // SIGKILL cannot be caught, so neither a close nor any exit handler runs in the child; the
    // record has to be there from the write alone.
    kill(child, SIGKILL);
    int status = 0;
    // Waited for before the cluster is opened again, as the child had it open for update and would
    // lock this process out while it lived.
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFSIGNALED(status));
    // Checked only now, so that a child that answered 'n' is already killed and reaped when the
    // test stops here.
    ASSERT_EQ(told, 'y');
    const int fd = openCluster("KSDS");
    ASSERT_GE(fd, 0);
    EXPECT_EQ(run(fd, {Call::Read, 0, "AAA", "1 AAA kept", 0}), 0);
}

} // namespace
} // namespace tavix::test
