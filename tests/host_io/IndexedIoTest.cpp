// Indexed-sequential data sets: keyed records in key order, each request kept
// as it is made.
#include <unistd.h>

#include <filesystem>
#include <optional>

#include "HostIoTest.h"
#include "host/store/RecordStore.h"
#include "host/DataSetRoot.h"
#include "support/ChildProcess.h"

namespace tavix::test {
namespace {

// Records of LRECL 10 with their 3-byte key at offset 2: "n KEY ...".
class IndexedIo : public HostIoTest {
protected:
    void SetUp() override {
        HostIoTest::SetUp();
        // The last two arguments are the key length, 3, and the key offset, 2; put and the catalog
        // tests depend on both.
        host::CatalogEntry entry = newEntry("PAY.IS", "IS", "F", 10, 0, 3, 2);
        ASSERT_EQ(host::completeNewEntry(entry), "");
        ASSERT_EQ(host::defineDataSet(entry), 0);
        path_ = host::dataSetPath(entry);
        setDd("IS", "DSN=PAY.IS");
    }

    // Takes the key from the record itself, so "1 AAA     " is written under "AAA". The record
    // must have at least 5 bytes, or the key would run past its end.
    static int put(int fd, const std::string& record) {
        return vexa_batch_write(fd, 0, record.data() + 2, 3, record.data(), static_cast<int>(record.size()), 0);
    }

    // Loads records through an OUTPUT open.
    void load(const std::vector<std::string>& records) {
        // An OUTPUT open drops the records already stored, so each load starts from an empty data
        // set.
        const int fd = open("IS", kDirectOutput);
        ASSERT_GE(fd, 0);
        for (const std::string& record : records) ASSERT_EQ(put(fd, record), 0) << record;
        ASSERT_EQ(vexa_batch_close(fd, 0), 0);
    }

    std::vector<std::string> records() {
        // Reads through an open of its own, so the list starts at the lowest key and shows what
        // was stored, not the position of a test's descriptor.
        const int fd = open("IS", kDirectInput);
        EXPECT_GE(fd, 0);
        std::vector<std::string> all = readAll(fd);
        vexa_batch_close(fd, 0);
        return all;
    }

    std::string path_;
};

// Read takes the next record in sequence; ReadKey makes the same call with VEXA_FLAG_KEYED.
enum class Call { Write, Read, ReadKey, Rewrite, Start, Delete };

struct Step {
    Call call;
    std::string key;     // the key argument (Write, Rewrite: the record's key)
    std::string record;  // Write, Rewrite: the record; Read, ReadKey: the record expected
    // The return code expected; a record read is compared only when the call returns 0.
    int result;
};

int runStep(int fd, const Step& s) {
    // An empty key in a step becomes a null pointer with length 0, which is how a step asks for a
    // sequential read or tries a write without a key.
    const void* key = s.key.empty() ? nullptr : s.key.data();
    const int keyLength = static_cast<int>(s.key.size());
    const int size = static_cast<int>(s.record.size());
    switch (s.call) {
    case Call::Write: return vexa_batch_write(fd, 0, key, keyLength, s.record.data(), size, 0);
    case Call::Rewrite: return vexa_batch_rewrite(fd, 0, key, keyLength, s.record.data(), size, 0);
    case Call::Start: return vexa_batch_start(fd, 0, key, keyLength, 0);
    case Call::Delete: return vexa_batch_delete(fd, 0, key, keyLength, 0);
    case Call::Read:
    case Call::ReadKey: {
        std::string area(10, '\0');
        // Goes in as the capacity, equal to LRECL, and comes back as the length of the record
        // read.
        int length = 10;
        const int result = vexa_batch_read2(fd, 0, key, keyLength, area.data(), &length,
                                            s.call == Call::ReadKey ? VEXA_FLAG_KEYED : 0);
        if (result == 0) {
            EXPECT_EQ(area.substr(0, length), s.record);
        }
        return result;
    }
    }
    // Reached only by a value outside the enumeration, as each case returns.
    return VEXA_ERR_BAD_REQUEST;
}

TEST_F(IndexedIo, RequestsWorkByKeyAndInKeyOrder) {
    // The steps share one descriptor, so their order matters: each read or start sets the position
    // for the next Read. After the keyed read of BBB, the plain Read gives CCC. Start needs no
    // exact match: "B" leads to BBB, "BBC" to CCC, and "AAA", once deleted, to BBB. Start at "ZZZ"
    // also returns 0, and only the Read after it reports the end. A keyed read, in contrast,
    // refuses the partial key "BB".
    const Step steps[] = {
        {Call::Write, "CCC", "1 CCC z   ", 0},
        {Call::Write, "AAA", "2 AAA x   ", 0},
        {Call::Write, "BBB", "3 BBB y   ", 0},
        {Call::Write, "AAA", "4 AAA dup ", VEXA_ERR_DUPLICATE},
        {Call::Write, "DDD", "SHORT", VEXA_ERR_RECORD_LENGTH},
        {Call::Write, "", "5 EEE     ", VEXA_ERR_BAD_REQUEST},
        {Call::Read, "", "2 AAA x   ", 0},
        {Call::ReadKey, "BBB", "3 BBB y   ", 0},
        {Call::Read, "", "1 CCC z   ", 0},
        {Call::Read, "", "", VEXA_ERR_END_OF_DATA},
        {Call::ReadKey, "DDD", "", VEXA_ERR_NOT_FOUND},
        {Call::ReadKey, "BB", "", VEXA_ERR_BAD_REQUEST},
        {Call::Start, "B", "", 0},
        {Call::Read, "", "3 BBB y   ", 0},
        {Call::Start, "BBC", "", 0},
        {Call::Read, "", "1 CCC z   ", 0},
        {Call::Rewrite, "BBB", "3 BBB new ", 0},
        {Call::Rewrite, "DDD", "6 DDD     ", VEXA_ERR_NOT_FOUND},
        {Call::Rewrite, "BBB", "LONGER THAN 10", VEXA_ERR_RECORD_LENGTH},
        {Call::Delete, "AAA", "", 0},
        {Call::Delete, "AAA", "", VEXA_ERR_NOT_FOUND},
        {Call::Start, "AAA", "", 0},
        {Call::Read, "", "3 BBB new ", 0},
        {Call::Start, "ZZZ", "", 0},
        {Call::Read, "", "", VEXA_ERR_END_OF_DATA},
    };
    const int fd = open("IS", kDirectOutput);
    ASSERT_GE(fd, 0);
    int number = 0;
    for (const Step& step : steps) {
        // Keys repeat between steps, so the number, counted from 1, tells which one failed.
        SCOPED_TRACE("step " + std::to_string(++number) + " key " + step.key);
        EXPECT_EQ(runStep(fd, step), step.result);
    }
    ASSERT_EQ(vexa_batch_close(fd, 0), 0);
    // The order follows the key and not the leading digit: BBB as rewritten, then CCC. AAA was
    // deleted, and the refused DDD requests stored nothing.
    EXPECT_EQ(records(), (std::vector<std::string>{"3 BBB new ", "1 CCC z   "}));
}

TEST_F(IndexedIo, ARecordLongerThanTheAreaIsRefusedAndPassed) {
    load({"1 AAA     ", "2 BBB     "});
    const int fd = open("IS", kDirectInput);
    ASSERT_GE(fd, 0);
    char area[10];
    // Smaller than the 10-byte record, though the area itself could hold it: the length passed is
    // what counts.
    int length = 4;
    EXPECT_EQ(vexa_batch_read2(fd, 0, nullptr, 0, area, &length, 0), VEXA_ERR_RECORD_LENGTH);
    // The call also writes to length, so the full capacity is set again. The next read gives BBB,
    // which shows that the refused read moved past AAA.
    length = 10;
    EXPECT_EQ(vexa_batch_read2(fd, 0, nullptr, 0, area, &length, 0), 0);
    EXPECT_EQ(std::string(area, length), "2 BBB     ");
    EXPECT_EQ(vexa_batch_close(fd, 0), 0);
}

TEST_F(IndexedIo, OutputReplacesTheRecordsAndTheOtherModesKeepThem) {
    struct Case {
        const char* name;
        int mode;
        // All records expected after one more, CCC, is put through the mode.
        std::vector<std::string> after;
    };
    const Case cases[] = {
        {"OUTPUT", kDirectOutput, {"3 CCC     "}},
        {"EXTEND", kDirectExtend, {"1 AAA     ", "2 BBB     ", "3 CCC     "}},
        {"INOUT", kDirectUpdate, {"1 AAA     ", "2 BBB     ", "3 CCC     "}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Loading anew in each pass undoes the previous case. The records go in out of key order,
        // yet must be read back in order.
        load({"2 BBB     ", "1 AAA     "});
        const int fd = open("IS", c.mode);
        ASSERT_GE(fd, 0);
        EXPECT_EQ(put(fd, "3 CCC     "), 0);
        EXPECT_EQ(vexa_batch_close(fd, 0), 0);
        EXPECT_EQ(records(), c.after);
    }
}

TEST_F(IndexedIo, InputRefusesChanges) {
    load({"1 AAA     "});
    const int fd = open("IS", kDirectInput);
    ASSERT_GE(fd, 0);
    // Key AAA exists, so the refusals of rewrite and delete come from the open mode and not from a
    // missing record.
    const std::string record = "1 AAA new ";
    EXPECT_EQ(put(fd, "2 BBB     "), VEXA_ERR_BAD_REQUEST);
    EXPECT_EQ(vexa_batch_rewrite(fd, 0, "AAA", 3, record.data(), 10, 0), VEXA_ERR_BAD_REQUEST);
    EXPECT_EQ(vexa_batch_delete(fd, 0, "AAA", 3, 0), VEXA_ERR_BAD_REQUEST);
    EXPECT_EQ(vexa_batch_close(fd, 0), 0);
    EXPECT_EQ(records(), std::vector<std::string>{"1 AAA     "});
}

TEST_F(IndexedIo, RecordsSurviveAProcessThatEndsWithoutClosing) {
    host::resetProcessCatalog();  // no catalog connection crosses the fork
    const ChildResult child = runInChild([this] {
        const int fd = open("IS", kDirectOutput);
        // Any failed step ends the child with status 1, so the parent does not go on to compare
        // records that were never written.
        if (fd < 0 || put(fd, "2 BBB     ") != 0 || put(fd, "1 AAA     ") != 0) _exit(1);
        _exit(0);  // neither close nor exit hooks
    });
    ASSERT_EQ(child.status, 0) << child.output;
    EXPECT_EQ(records(), (std::vector<std::string>{"1 AAA     ", "2 BBB     "}));
}

TEST_F(IndexedIo, AStoreThatCannotBeOpenedFailsTheOpenAndKeepsNoLock) {
    // A folder takes the place of the store, so that the path exists but cannot be opened as one.
    ASSERT_TRUE(host::removeData(path_));
    std::filesystem::create_directory(path_);
    EXPECT_EQ(open("IS", kDirectOutput), VEXA_ERR_IO);
    std::filesystem::remove(path_);
    EXPECT_EQ(open("IS", kDirectOutput), VEXA_ERR_IO) << "a missing store is not made anew";
    EXPECT_FALSE(std::filesystem::exists(path_));
    // Only this explicit call brings the store back. A lock left by either failed open would
    // refuse the next one, even within the same process.
    ASSERT_TRUE(host::createSqliteRecordStore(path_));
    const int fd = open("IS", kDirectOutput);
    EXPECT_GE(fd, 0) << "the failed opens released their lock";
    EXPECT_EQ(vexa_batch_close(fd, 0), 0);
}

TEST_F(IndexedIo, CatalogAnswersDescribeTheIndexedDataSet) {
    // The offset, length, dsorg and lrecl start at values other than those expected, so an answer
    // that was never filled in fails the test.
    int type = 0, subtype = -1, offset = -1, length = -1, dsorg = 0, lrecl = 0, minimum = -1;
    char recfm[8] = {};
    ASSERT_EQ(vexa_dcb_get_type(dcbs("IS"), &type, &subtype), 0);
    EXPECT_EQ(type, VEXA_TYPE_INDEXED);
    ASSERT_EQ(vexa_dcb_key_info(dcbs("IS"), 0, &offset, &length), 0);
    EXPECT_EQ(offset, 2);
    EXPECT_EQ(length, 3);
    ASSERT_EQ(vexa_dcb_nvsm_info(dcbs("IS"), &dsorg, recfm), 0);
    EXPECT_EQ(dsorg, 0x8000);
    EXPECT_STREQ(recfm, "F");
    ASSERT_EQ(vexa_dcb_maxlrecl(dcbs("IS"), &lrecl, &minimum), 0);
    EXPECT_EQ(lrecl, 10);
}

TEST_F(IndexedIo, ANewDataSetOfTheDdIsCatalogedWithItsKeys) {
    setDd("NEW", "DSN=PAY.NEWIS,DISP=NEW,DSORG=IS,RECFM=F,LRECL=10,KEYLEN=3,KEYOFF=2");
    int type = 0, subtype = 0, offset = -1, length = -1;
    // Asked before the data set is first opened, so the type and keys must already be known from
    // the DD.
    ASSERT_EQ(vexa_dcb_get_type(dcbs("NEW"), &type, &subtype), 0);
    EXPECT_EQ(type, VEXA_TYPE_INDEXED);
    ASSERT_EQ(vexa_dcb_key_info(dcbs("NEW"), 0, &offset, &length), 0);
    EXPECT_EQ(offset, 2);
    EXPECT_EQ(length, 3);
    const int fd = open("NEW", kDirectOutput);
    ASSERT_GE(fd, 0);
    EXPECT_EQ(put(fd, "1 AAA     "), 0);
    EXPECT_EQ(vexa_batch_close(fd, 0), 0);
    const std::optional<host::CatalogEntry> entry = host::processCatalog().find("PAY.NEWIS");
    ASSERT_TRUE(entry);
    EXPECT_EQ(entry->dsorg, "IS");
    EXPECT_EQ(entry->keyLength, 3);
    EXPECT_EQ(entry->keyOffset, 2);

    // Without KEYLEN the DD is still accepted, as setDd checks; the refusal comes at the open, and
    // no catalog entry may remain.
    setDd("BAD", "DSN=PAY.BADIS,DISP=NEW,DSORG=IS,RECFM=F,LRECL=10");
    EXPECT_EQ(open("BAD", kDirectOutput), VEXA_ERR_BAD_REQUEST) << "an indexed data set needs KEYLEN";
    EXPECT_FALSE(host::processCatalog().find("PAY.BADIS"));
}

TEST_F(IndexedIo, DeleteRemovesTheStoreWithItsJournal) {
    load({"1 AAA     "});
    ASSERT_EQ(host::deleteDataSet("PAY.IS"), 0);
    // The empty suffix is the store itself; -wal and -shm are the files SQLite keeps beside a
    // database in write-ahead mode. None may stay behind under the path.
    for (const std::string suffix : {"", "-wal", "-shm", "-readers"})
        EXPECT_FALSE(std::filesystem::exists(path_ + suffix)) << suffix;
}

} // namespace
} // namespace tavix::test
