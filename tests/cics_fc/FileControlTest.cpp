// CICS file control over real clusters of the data-set layer: each table a
// run of requests on one CicsFileControl with the responses and records
// expected, the cluster's contents then read back through the layer itself.
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "HostIoTest.h"
#include "tools/cicstx/CicsFileControl.h"

namespace tavix::test {
namespace {

using cicstx::CicsFileControl;
using cicstx::FileResult;
using cicstx::KeyMatch;
using namespace cicstx;  // the RESP_ values

// Each value selects one call in perform. ReadUpdate is a read with the update flag set, and
// DeleteHeld an erase without a key, which takes the record held by an earlier ReadUpdate.
enum class Op { Read, ReadUpdate, Write, Rewrite, Delete, DeleteHeld, Start, Next, Prev, Reset, End };

// Short names that keep the request tables readable. In the tables below EQ needs a key of full
// length, GEN accepts its leading part, and GTEQ takes the first record at or after the key.
constexpr auto EQ = KeyMatch::Equal, GEN = KeyMatch::Generic, GTEQ = KeyMatch::AtOrAfter;

// One request on file `file`. `key` is the RIDFLD (Start, Next, Prev, Reset
// and End: `reqid` names the browse); `record` is written, or expected back
// with the RIDFLD `rid` (when not empty) from a read.
struct Request {
    Op op;
    std::string key;
    // Only Read, ReadUpdate, Start and Reset pass this on; rows for the other operations give EQ
    // just to reach the fields behind it.
    KeyMatch match = EQ;
    std::string record;
    // With any response but RESP_NORMAL, play compares neither record nor rid.
    int32_t resp = RESP_NORMAL;
    std::string rid = "";
    std::string reqid = "";
};

// A 4-byte big-endian RIDFLD: a relative byte address or record number.
std::string number(unsigned value) {
    // The braces build the string from four characters, so zero bytes are kept: number(5) is 00 00
    // 00 05 and number(258) is 00 00 01 02.
    return {static_cast<char>(value >> 24), static_cast<char>(value >> 16), static_cast<char>(value >> 8),
            static_cast<char>(value)};
}

// A key-sequenced cluster of LRECL 20 with 3-byte keys at offset 2, an
// entry-sequenced one of LRECL 20 and a relative-record one of LRECL 10.
class FileControl : public HostIoTest {
protected:
    void SetUp() override {
        HostIoTest::SetUp();
        // The key is bytes 2 to 4 of the record, so "xx200beta" has the key "200". The "xx" in
        // front keeps key and record start apart.
        defineCluster("PAY.KSDS", "KSDS", 20, 3, 2);
        defineCluster("LOG.ESDS", "ESDS", 20);
        defineCluster("SLOT.RRDS", "RRDS", 10);
        // Requests name a file by its DD, so ACCTS, LOG and SLOTS are the names that play and
        // contents take.
        setDd("ACCTS", "DSN=PAY.KSDS");
        setDd("LOG", "DSN=LOG.ESDS");
        setDd("SLOTS", "DSN=SLOT.RRDS");
    }

    void defineCluster(const std::string& name, const std::string& dsorg, int lrecl, int keyLength = 0,
                       int keyOffset = 0) {
        host::CatalogEntry entry = newEntry(name, dsorg, "", lrecl, 0, keyLength, keyOffset);
        // An empty text means the entry was completed, and only then is the data set defined. A
        // failed ASSERT leaves this function only, not the test that called it.
        ASSERT_EQ(host::completeNewEntry(entry), "");
        ASSERT_EQ(host::defineDataSet(entry), 0);
    }

    // Loads key-sequenced records through the layer.
    void load(const std::vector<std::string>& records) {
        const int fd = open("ACCTS", VEXA_OPEN_SEQUENTIAL | VEXA_OPEN_DIRECT | VEXA_OPEN_INOUT);
        ASSERT_GE(fd, 0);
        // The records go in as the caller lists them, in any key order. The key argument is null
        // because VEXA_VSAM_KEY_IN_RECORD has it taken from the record; 3 is the key length set in
        // SetUp.
        for (const std::string& record : records)
            ASSERT_EQ(vexa_batch_write(fd, -1, nullptr, 3, record.data(), static_cast<int>(record.size()),
                                       VEXA_VSAM_KEY_IN_RECORD),
                      0)
                << record;
        vexa_batch_close(fd, 0);
    }

    // The records of a cluster in order, read through the layer on a descriptor of its own.
    std::vector<std::string> contents(const std::string& ddname) {
        std::vector<std::string> records;
        const int fd = open(ddname, VEXA_OPEN_SEQUENTIAL | VEXA_OPEN_DIRECT | VEXA_OPEN_INPUT);
        EXPECT_GE(fd, 0);
        // The ASSERT macros need a void function, so a failed open is reported by EXPECT and then
        // left by hand with an empty list.
        if (fd < 0) return records;
        // The entry-sequenced and relative-record clusters are read with a 4-byte position, the
        // key-sequenced one with no key area at all. The flags below follow the same split by DD
        // name.
        const bool numbered = ddname != "ACCTS";
        int position = 0;
        while (true) {
            // 20 bytes is the largest LRECL among the three clusters. length goes in as the room
            // available and comes back as the record's length, so it is set anew for each read.
            std::string area(20, '\0');
            int length = 20;
            const int result = vexa_batch_read2(fd, -1, numbered ? &position : nullptr, numbered ? 4 : 0,
                                                area.data(), &length,
                                                VEXA_VSAM_NEXT | (ddname == "LOG"     ? VEXA_VSAM_ESDS
                                                                  : ddname == "SLOTS" ? VEXA_VSAM_RRDS
                                                                                      : 0));
            // Any nonzero result ends the loop, but only the end of the data passes; another error
            // fails the test and still returns the records read so far.
            if (result != 0) {
                EXPECT_EQ(result, VEXA_ERR_END_OF_DATA);
                break;
            }
            records.push_back(area.substr(0, static_cast<std::size_t>(length)));
        }
        vexa_batch_close(fd, 0);
        return records;
    }

    // Turns one table row into the matching call. A row carries more than its operation uses:
    // Rewrite, for one, ignores the key, since it works on the record held for update.
    static FileResult perform(CicsFileControl& files, const std::string& file, const Request& r) {
        switch (r.op) {
        case Op::Read: return files.read(file, r.key, r.match, false);
        case Op::ReadUpdate: return files.read(file, r.key, r.match, true);
        case Op::Write: return files.write(file, r.key, r.record);
        case Op::Rewrite: return files.rewrite(file, r.record);
        // The string_view makes the optional hold a value even for an empty key, so this stays a
        // delete by key; the nullopt of DeleteHeld asks for the held record instead.
        case Op::Delete: return files.erase(file, std::string_view(r.key));
        case Op::DeleteHeld: return files.erase(file, std::nullopt);
        case Op::Start: return files.startBrowse(file, r.reqid, r.key, r.match);
        case Op::Next: return files.readNext(file, r.reqid);
        case Op::Prev: return files.readPrev(file, r.reqid);
        case Op::Reset: return files.resetBrowse(file, r.reqid, r.key, r.match);
        case Op::End: return files.endBrowse(file, r.reqid);
        }
        // Each Op returns above, so this is reached only by a value outside the enum.
        return {};
    }

    // Runs the rows in order on one CicsFileControl, so a held update, a browse position or a
    // written record carries over to the rows after it. Moving or removing a row can change what
    // later rows must expect.
    static void play(CicsFileControl& files, const std::string& file, const std::vector<Request>& requests) {
        int index = 0;
        for (const Request& r : requests) {
            // Rows count from 1 in the failure text, and the EXPECT checks let the rows after a
            // failed one still run.
            SCOPED_TRACE("request " + std::to_string(++index) + " key '" + r.key + "' reqid '" + r.reqid + "'");
            const FileResult result = perform(files, file, r);
            EXPECT_EQ(result.resp, r.resp);
            const bool reads = r.op == Op::Read || r.op == Op::ReadUpdate || r.op == Op::Next || r.op == Op::Prev;
            if (result.resp != RESP_NORMAL) continue;
            if (reads) {
                EXPECT_EQ(result.record, r.record);
            }
            // This holds for writes, rewrites and deletes as well as reads: writing "xx500zeta"
            // with an empty key must give back "500".
            if (!r.rid.empty()) {
                EXPECT_EQ(result.key, r.rid);
            }
        }
    }
};

// Listed out of key order; by key they run 100, 200, 300, 310, which is the order the browses
// expect.
const std::vector<std::string> kAccounts = {"xx300gamma", "xx100alpha", "xx310delta", "xx200beta"};

// Covers reads by full, generic and at-or-after key, then writes, updates and deletes. A rewrite
// refused for a changed key keeps the update: "xx101ALPHA" fails, the next row's "xx100ALPHA"
// succeeds, and the one after that finds the update gone.
TEST_F(FileControl, KeySequencedRequests) {
    load(kAccounts);
    CicsFileControl files;
    play(files, "ACCTS",
         {
             {Op::Read, "200", EQ, "xx200beta", RESP_NORMAL, "200"},
             {Op::Read, "2", GEN, "xx200beta", RESP_NORMAL, "200"},
             {Op::Read, "31", GEN, "xx310delta"},
             {Op::Read, "250", GTEQ, "xx300gamma", RESP_NORMAL, "300"},
             {Op::Read, "3", GTEQ, "xx300gamma"},  // generic and at or after
             {Op::Read, "150", EQ, "", RESP_NOTFND},
             {Op::Read, "4", GEN, "", RESP_NOTFND},
             {Op::Read, "999", GTEQ, "", RESP_NOTFND},
             {Op::Read, "20", EQ, "", RESP_INVREQ},  // short key without GENERIC
             {Op::Read, "2000", GEN, "", RESP_INVREQ},
             {Op::Write, "200", EQ, "xx200again", RESP_DUPREC},
             {Op::Write, "400", EQ, "xx400epsilon", RESP_NORMAL, "400"},
             {Op::Write, "", EQ, "xx500zeta", RESP_NORMAL, "500"},  // the key from the record
             {Op::Write, "401", EQ, "xx402eta", RESP_INVREQ},        // RIDFLD and record disagree
             {Op::Write, "600", EQ, "xx600 longer than twenty", RESP_LENGERR},
             {Op::Rewrite, "", EQ, "xx100ALPHA", RESP_INVREQ},  // no READ UPDATE
             {Op::DeleteHeld, "", EQ, "", RESP_INVREQ},
             {Op::ReadUpdate, "100", EQ, "xx100alpha"},
             {Op::Read, "200", EQ, "xx200beta"},  // a plain READ keeps the update
             {Op::Rewrite, "", EQ, "xx101ALPHA", RESP_INVREQ},  // the key changed
             {Op::Rewrite, "", EQ, "xx100ALPHA", RESP_NORMAL, "100"},
             {Op::Rewrite, "", EQ, "xx100again", RESP_INVREQ},  // the update is spent
             {Op::Read, "100", EQ, "xx100ALPHA"},
             {Op::Delete, "310", EQ, "", RESP_NORMAL, "310"},
             {Op::Delete, "310", EQ, "", RESP_NOTFND},
             {Op::Delete, "31", EQ, "", RESP_INVREQ},
             {Op::ReadUpdate, "3", GEN, "xx300gamma"},
             {Op::DeleteHeld, "", EQ, "", RESP_NORMAL, "300"},
             {Op::DeleteHeld, "", EQ, "", RESP_INVREQ},
             {Op::Read, "300", EQ, "", RESP_NOTFND},
         });
    // Of the four loaded records 310 and 300 were deleted and 100 rewritten, while 400 and 500
    // were added. The refused writes of 200, 401 and 600 must have left nothing behind.
    EXPECT_EQ(contents("ACCTS"),
              (std::vector<std::string>{"xx100ALPHA", "xx200beta", "xx400epsilon", "xx500zeta"}));
}

// Several browses of one file run side by side. B reads 200 early on and must still go on with 300
// in the last row, after A has moved, been reset and ended. A reset that finds no record leaves
// its browse open, as the later End of A shows.
TEST_F(FileControl, KeySequencedBrowses) {
    load(kAccounts);
    CicsFileControl files;
    // The highest possible 3-byte key, above 310. Starting there at or after succeeds although no
    // record follows: the next read gives ENDFILE and a read backwards the last record. A plain
    // read at or after 999 gives NOTFND instead.
    const std::string high = "\xFF\xFF\xFF";
    play(files, "ACCTS",
         {
             {Op::Next, "", EQ, "", RESP_INVREQ, "", "A"},  // no STARTBR
             {Op::Start, "200", EQ, "", RESP_NORMAL, "", "A"},
             {Op::Start, "100", EQ, "", RESP_INVREQ, "", "A"},  // A is browsing
             {Op::Next, "", EQ, "xx200beta", RESP_NORMAL, "200", "A"},
             {Op::Start, "150", GTEQ, "", RESP_NORMAL, "", "B"},
             {Op::Next, "", EQ, "xx200beta", RESP_NORMAL, "200", "B"},  // each browse its own position
             {Op::Next, "", EQ, "xx300gamma", RESP_NORMAL, "300", "A"},
             {Op::Next, "", EQ, "xx310delta", RESP_NORMAL, "310", "A"},
             {Op::Next, "", EQ, "", RESP_ENDFILE, "", "A"},
             {Op::Prev, "", EQ, "xx310delta", RESP_NORMAL, "310", "A"},  // turning round: the same record
             {Op::Prev, "", EQ, "xx300gamma", RESP_NORMAL, "", "A"},
             {Op::Prev, "", EQ, "xx200beta", RESP_NORMAL, "", "A"},
             {Op::Prev, "", EQ, "xx100alpha", RESP_NORMAL, "", "A"},
             {Op::Prev, "", EQ, "", RESP_ENDFILE, "", "A"},
             {Op::Reset, "3", GEN, "", RESP_NORMAL, "", "A"},
             {Op::Prev, "", EQ, "xx300gamma", RESP_NORMAL, "", "A"},  // at the record found
             {Op::Prev, "", EQ, "xx200beta", RESP_NORMAL, "", "A"},
             {Op::Next, "", EQ, "xx200beta", RESP_NORMAL, "", "A"},
             {Op::Next, "", EQ, "xx300gamma", RESP_NORMAL, "", "A"},
             {Op::Reset, "250", EQ, "", RESP_NOTFND, "", "A"},
             {Op::Reset, "", EQ, "", RESP_INVREQ, "", "Z"},  // no such browse
             {Op::End, "", EQ, "", RESP_NORMAL, "", "A"},
             {Op::Next, "", EQ, "", RESP_INVREQ, "", "A"},
             {Op::End, "", EQ, "", RESP_INVREQ, "", "A"},
             {Op::Start, high, GTEQ, "", RESP_NORMAL, "", "END"},  // beyond the last record
             {Op::Next, "", EQ, "", RESP_ENDFILE, "", "END"},
             {Op::Prev, "", EQ, "xx310delta", RESP_NORMAL, "310", "END"},
             {Op::Start, "250", EQ, "", RESP_NOTFND, "", "C"},
             {Op::Next, "", EQ, "", RESP_INVREQ, "", "C"},  // a STARTBR that failed starts nothing
             {Op::Next, "", EQ, "xx300gamma", RESP_NORMAL, "300", "B"},
         });
}

// A record's address is the total length of those before it: "first" has 5 bytes and "second!" 7,
// which gives 0, 5 and 12. Address 3 lies inside the first record, so an equal read finds nothing
// and one at or after moves on to 5. The rewrite refused for its length keeps the update for the
// next row.
TEST_F(FileControl, EntrySequencedRoundTrip) {
    CicsFileControl files;
    play(files, "LOG",
         {
             {Op::Write, "", EQ, "first", RESP_NORMAL, number(0)},
             {Op::Write, "", EQ, "second!", RESP_NORMAL, number(5)},  // after the 5 bytes of the first
             {Op::Write, "", EQ, "third", RESP_NORMAL, number(12)},
             {Op::Read, number(5), EQ, "second!", RESP_NORMAL, number(5)},
             {Op::Read, number(3), EQ, "", RESP_NOTFND},
             {Op::Read, number(3), GTEQ, "second!", RESP_NORMAL, number(5)},
             {Op::Read, "\0\0\5", EQ, "", RESP_INVREQ},  // a RIDFLD of 4 bytes
             {Op::ReadUpdate, number(5), EQ, "second!"},
             {Op::Rewrite, "", EQ, "longer second", RESP_LENGERR},  // records keep their length
             {Op::Rewrite, "", EQ, "SECOND!", RESP_NORMAL, number(5)},
             {Op::Delete, number(0), EQ, "", RESP_INVREQ},  // entries are not deleted
             {Op::Start, number(5), EQ, "", RESP_NORMAL, "", "R"},
             {Op::Prev, "", EQ, "SECOND!", RESP_NORMAL, number(5), "R"},
             {Op::Prev, "", EQ, "first", RESP_NORMAL, number(0), "R"},
             {Op::Prev, "", EQ, "", RESP_ENDFILE, "", "R"},
             {Op::Reset, number(0), EQ, "", RESP_NORMAL, "", "R"},
             {Op::Next, "", EQ, "first", RESP_NORMAL, number(0), "R"},
             {Op::Next, "", EQ, "SECOND!", RESP_NORMAL, number(5), "R"},
             {Op::Next, "", EQ, "third", RESP_NORMAL, number(12), "R"},
             {Op::Next, "", EQ, "", RESP_ENDFILE, "", "R"},
         });
    // The rewrite replaced the second entry in place, and the refused delete left the first one
    // there.
    EXPECT_EQ(contents("LOG"), (std::vector<std::string>{"first", "SECOND!", "third"}));
}

// Here the RIDFLD is a slot number, and slots may be empty: a browse from 1 goes to 2 and then
// straight to 5. A second write to slot 2 is a duplicate, and 17 bytes do not fit the LRECL of 10.
TEST_F(FileControl, RelativeRecordRoundTrip) {
    CicsFileControl files;
    play(files, "SLOTS",
         {
             {Op::Write, number(2), EQ, "two", RESP_NORMAL, number(2)},
             {Op::Write, number(2), EQ, "again", RESP_DUPREC},
             {Op::Write, number(5), EQ, "five", RESP_NORMAL, number(5)},
             {Op::Write, number(7), EQ, "seven is too long", RESP_LENGERR},
             {Op::Read, number(2), EQ, "two", RESP_NORMAL, number(2)},
             {Op::Read, number(1), EQ, "", RESP_NOTFND},
             {Op::Start, number(1), GTEQ, "", RESP_NORMAL, "", "S"},
             {Op::Next, "", EQ, "two", RESP_NORMAL, number(2), "S"},
             {Op::Next, "", EQ, "five", RESP_NORMAL, number(5), "S"},
             {Op::Next, "", EQ, "", RESP_ENDFILE, "", "S"},
             {Op::ReadUpdate, number(5), EQ, "five"},
             {Op::Rewrite, "", EQ, "FIVE", RESP_NORMAL, number(5)},
             {Op::Delete, number(2), EQ, "", RESP_NORMAL, number(2)},
             {Op::Read, number(2), EQ, "", RESP_NOTFND},
         });
    // Slot 2 was deleted again and the write to slot 7 refused, so only slot 5 is left, with its
    // rewritten text.
    EXPECT_EQ(contents("SLOTS"), (std::vector<std::string>{"FIVE"}));
}

// Names with no DD, of more than eight characters or empty give FILENOTFOUND. A DD that exists but
// leads to no cluster, such as a sequential data set, a host file, an uncatalogued name or DUMMY,
// gives NOTOPEN.
TEST_F(FileControl, FilesTheDdTableDoesNotGiveAsClusters) {
    define("PLAIN.PS", "PS", "FB", 80);
    setDd("PLAIN", "DSN=PLAIN.PS");
    setDd("HOSTF", rootPath() + "/host.txt");
    setDd("GONE", "DSN=NOT.THERE");
    setDd("NOTHING", "DUMMY");
    struct Case {
        std::string file;
        int32_t resp;
    };
    const Case cases[] = {
        {"UNSET", RESP_FILENOTFOUND}, {"TOOLONGNAME", RESP_FILENOTFOUND}, {"", RESP_FILENOTFOUND},
        {"PLAIN", RESP_NOTOPEN},      {"HOSTF", RESP_NOTOPEN},            {"GONE", RESP_NOTOPEN},
        {"NOTHING", RESP_NOTOPEN},    {"ACCTS   ", RESP_NOTFND},  // trailing blanks are no part of the name
    };
    CicsFileControl files;
    for (const Case& c : cases) {
        SCOPED_TRACE("file '" + c.file + "'");
        EXPECT_EQ(files.read(c.file, "100", EQ, false).resp, c.resp);
        // Only the ACCTS row expects NOTFND. Its cluster is empty for the read above, and this
        // write then adds record 100, so here the same row must give NORMAL.
        EXPECT_EQ(files.write(c.file, "100", "xx100alpha").resp, c.resp == RESP_NOTFND ? RESP_NORMAL : c.resp);
        // Key 999 is used because 100 exists by now in ACCTS and would be found.
        EXPECT_EQ(files.startBrowse(c.file, "R", "999", EQ).resp, c.resp);
        // The real cluster reports its key length of 3, and a name that gives no cluster reports
        // 0.
        EXPECT_EQ(files.ridLength(c.file), c.resp == RESP_NOTFND ? 3 : 0);
    }
    // Neither file has had a request yet, so the length must be known without one.
    EXPECT_EQ(files.ridLength("LOG"), 4);
    EXPECT_EQ(files.ridLength("SLOTS"), 4);
}

// The catalog entry stays valid while the data behind it is replaced, so the DD still leads to a
// cluster and the failure comes from its contents: IOERR, not NOTOPEN.
TEST_F(FileControl, AClusterTheHostCannotReadIsAnIoError) {
    host::CatalogEntry entry = newEntry("BAD.KSDS", "KSDS", "", 20, 0, 3, 0);
    ASSERT_EQ(host::completeNewEntry(entry), "");
    ASSERT_EQ(host::defineDataSet(entry), 0);
    ASSERT_TRUE(host::removeData(host::dataSetPath(entry)));
    {
        // The block ends the stream's life, which writes out and closes the file before the first
        // request reads it.
        std::ofstream garbage(host::dataSetPath(entry), std::ios::binary);
        garbage << std::string(4096, 'x');
    }
    setDd("BAD", "DSN=BAD.KSDS");
    CicsFileControl files;
    EXPECT_EQ(files.read("BAD", "100", EQ, false).resp, RESP_IOERR);
    // With the key at offset 0 the record starts with its own RIDFLD, so a mismatch of the two
    // cannot be the cause of the error.
    EXPECT_EQ(files.write("BAD", "100", "100 record").resp, RESP_IOERR);
    EXPECT_EQ(files.startBrowse("BAD", "R", "100", EQ).resp, RESP_IOERR);
}

// A write or rewrite must be visible to other readers straight away, without waiting for files to
// be destroyed. The first read finds ACCTS empty, and the write after it must work on the file
// already in use.
TEST_F(FileControl, WritesReachTheClusterAtOnce) {
    CicsFileControl files;
    ASSERT_EQ(files.read("ACCTS", "100", EQ, false).resp, RESP_NOTFND);  // opened read-only first
    ASSERT_EQ(files.write("ACCTS", "100", "xx100alpha").resp, RESP_NORMAL);
    ASSERT_EQ(files.write("LOG", "", "entry").resp, RESP_NORMAL);
    // Another descriptor sees them while the run still has its files open.
    EXPECT_EQ(contents("ACCTS"), std::vector<std::string>{"xx100alpha"});
    EXPECT_EQ(contents("LOG"), std::vector<std::string>{"entry"});
    // The same holds for a rewrite: the update read holds record 100, and its new text must show
    // on a fresh descriptor.
    ASSERT_EQ(files.read("ACCTS", "100", EQ, true).resp, RESP_NORMAL);
    ASSERT_EQ(files.rewrite("ACCTS", "xx100ALPHA").resp, RESP_NORMAL);
    EXPECT_EQ(contents("ACCTS"), std::vector<std::string>{"xx100ALPHA"});
}

} // namespace
} // namespace tavix::test
