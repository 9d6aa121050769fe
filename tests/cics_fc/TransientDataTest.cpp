// Transient-data queues over the DD table: host files read and written as
// lines, standard output, DUMMY, sequential data sets, and the DDs that are no
// queue.
#include <filesystem>
#include <string>
#include <vector>

#include "HostIoTest.h"
#include "tools/cicstx/CicsTransientData.h"

namespace tavix::test {
namespace {

using cicstx::CicsTransientData;
using cicstx::FileResult;
using namespace cicstx;  // the RESP_ values

enum class Op { Write, Read, Delete };

// One request; `data` is written, or expected back from a read.
struct Request {
    Op op;
    std::string data = "";
    int32_t resp = RESP_NORMAL;
};

class TransientData : public HostIoTest {
protected:
    static void play(CicsTransientData& queues, const std::string& queue, const std::vector<Request>& requests) {
        int index = 0;
        for (const Request& r : requests) {
            SCOPED_TRACE("request " + std::to_string(++index) + " '" + r.data + "'");
            const FileResult result = r.op == Op::Write  ? queues.write(queue, r.data)
                                      : r.op == Op::Read ? queues.read(queue)
                                                         : queues.erase(queue);
            EXPECT_EQ(result.resp, r.resp);
            if (r.op == Op::Read && result.resp == RESP_NORMAL) {
                EXPECT_EQ(result.record, r.data);
            }
        }
    }
};

TEST_F(TransientData, HostFileTakesALinePerRecord) {
    const std::string path = root_.write("queue.txt", "old\n").string();
    setDd("TDQ1", path);
    CicsTransientData queues;
    play(queues, "TDQ1",
         {
             {Op::Write, "one"},
             {Op::Write, ""},  // an empty record is an empty line
             {Op::Read, "old"},
             {Op::Read, "one"},
             {Op::Write, "two"},  // written after the reads began: read in turn
             {Op::Read, ""},
             {Op::Read, "two"},
             {Op::Read, "", RESP_QZERO},
             {Op::Read, "", RESP_QZERO},
         });
    EXPECT_EQ(readFile(path), "old\none\n\ntwo\n");
    play(queues, "TDQ1  ", {{Op::Delete}, {Op::Read, "", RESP_QZERO}, {Op::Write, "three"}, {Op::Read, "three"}});
    EXPECT_EQ(readFile(path), "three\n");  // emptied, never removed
    // Another run reads the file from its beginning.
    CicsTransientData next;
    play(next, "TDQ1", {{Op::Read, "three"}, {Op::Read, "", RESP_QZERO}});
}

TEST_F(TransientData, HostFileMissingUntilWritten) {
    const std::string path = rootPath() + "/later.txt";
    setDd("LATE", path);
    CicsTransientData queues;
    play(queues, "LATE", {{Op::Read, "", RESP_QZERO}, {Op::Delete}, {Op::Write, "first"}, {Op::Read, "first"}});
    EXPECT_EQ(readFile(path), "first\n");
}

// A line longer than the largest record (32767 bytes) is IOERR, named with file and
// line, and the file is read no further; a line of 32767 bytes is a record.
TEST_F(TransientData, HostLineLongerThanARecordIsIoerr) {
    const std::string longest(32767, 'L');
    const std::string path = root_.write("long.txt", "one\n" + longest + "\n" + longest + "X\nafter\n").string();
    setDd("LONG", path);
    CicsTransientData queues;
    testing::internal::CaptureStderr();
    play(queues, "LONG",
         {{Op::Read, "one"}, {Op::Read, longest}, {Op::Read, "", RESP_IOERR}, {Op::Read, "", RESP_IOERR}});
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_NE(err.find("TAVIX: transient data " + path + ":3 : line longer than 32767 characters"), std::string::npos)
        << err;
    // DELETEQ empties the file: it is read again from its beginning.
    play(queues, "LONG", {{Op::Delete}, {Op::Write, "new"}, {Op::Read, "new"}, {Op::Read, "", RESP_QZERO}});
}

TEST_F(TransientData, EndlessDeviceIsReadToTheBoundOnly) {
    setDd("ZERO", "/dev/zero");
    CicsTransientData queues;
    testing::internal::CaptureStderr();
    play(queues, "ZERO", {{Op::Read, "", RESP_IOERR}});
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_NE(err.find("TAVIX: transient data /dev/zero:1 : line longer than 32767 characters"), std::string::npos)
        << err;
}

// A last line without its line end is a record; a line written after it is the next.
TEST_F(TransientData, LastLineWithoutItsEnd) {
    const std::string path = root_.write("open.txt", "first\nlast").string();
    setDd("OPEN", path);
    CicsTransientData queues;
    play(queues, "OPEN", {{Op::Read, "first"}, {Op::Read, "last"}, {Op::Read, "", RESP_QZERO}});
}

TEST_F(TransientData, SysoutTakesALinePerRecord) {
    setDd("CSSL", "SYSOUT=*");
    CicsTransientData queues;
    testing::internal::CaptureStdout();
    play(queues, "CSSL", {{Op::Write, "hello"}, {Op::Write, "world"}, {Op::Read, "", RESP_INVREQ},
                          {Op::Delete, "", RESP_INVREQ}});
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "hello\nworld\n");
}

TEST_F(TransientData, SequentialDataSetThroughTheLayer) {
    define("TD.QUEUE", "PS", "FB", 8);
    setDd("DSQ", "DSN=TD.QUEUE");
    CicsTransientData queues;
    play(queues, "DSQ",
         {
             {Op::Write, "record 1"},
             {Op::Write, "short", RESP_LENGERR},  // F records are LRECL bytes
             {Op::Read, "record 1"},
             {Op::Read, "", RESP_QZERO},
             {Op::Write, "record 2"},
             {Op::Read, "record 2"},
             {Op::Delete},
             {Op::Read, "", RESP_QZERO},
             {Op::Write, "record 3"},
         });
    const int fd = open("DSQ", kInput);
    ASSERT_GE(fd, 0);
    EXPECT_EQ(readAll(fd), std::vector<std::string>{"record 3"});
    vexa_batch_close(fd, 0);
}

TEST_F(TransientData, DdsThatAreNoQueue) {
    define("TD.QUEUE", "PS", "FB", 8);
    host::CatalogEntry cluster = newEntry("TD.KSDS", "KSDS", "", 20, 0, 4, 0);
    ASSERT_EQ(host::completeNewEntry(cluster), "");
    ASSERT_EQ(host::defineDataSet(cluster), 0);
    setDd("NULL", "DUMMY");
    setDd("KSDS", "DSN=TD.KSDS");
    setDd("GONE", "DSN=NOT.THERE");
    setDd("MOD", "DSN=TD.QUEUE,DISP=MOD");
    setDd("CAT", "DSN=TD.QUEUE;" + rootPath() + "/more.txt");
    setDd("NDIR", rootPath() + "/no/such/folder/queue.txt");
    struct Case {
        std::string queue;
        int32_t write, read, erase;
    };
    const Case cases[] = {
        {"UNSE", RESP_QIDERR, RESP_QIDERR, RESP_QIDERR},
        {"TOOLONG", RESP_QIDERR, RESP_QIDERR, RESP_QIDERR},
        {"", RESP_QIDERR, RESP_QIDERR, RESP_QIDERR},
        {"NULL", RESP_NORMAL, RESP_QZERO, RESP_NORMAL},
        {"KSDS", RESP_INVREQ, RESP_INVREQ, RESP_INVREQ},
        {"GONE", RESP_NOTOPEN, RESP_NOTOPEN, RESP_NOTOPEN},
        {"MOD", RESP_LENGERR, RESP_QZERO, RESP_INVREQ},  // DELETEQ would keep the records
        {"CAT", RESP_INVREQ, RESP_INVREQ, RESP_INVREQ},
        {"NDIR", RESP_IOERR, RESP_QZERO, RESP_NORMAL},  // the host refuses the file
    };
    CicsTransientData queues;
    for (const Case& c : cases) {
        SCOPED_TRACE("queue '" + c.queue + "'");
        EXPECT_EQ(queues.write(c.queue, "data").resp, c.write);
        EXPECT_EQ(queues.read(c.queue).resp, c.read);
        EXPECT_EQ(queues.erase(c.queue).resp, c.erase);
    }
}

} // namespace
} // namespace tavix::test
