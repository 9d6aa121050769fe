// Direct data sets: blocks by relative number (0 the first), and sequential
// records as on a sequential data set.
#include <fstream>

#include "HostIoTest.h"

namespace tavix::test {
namespace {

// Runs a direct data set of 4-byte blocks through the vexa_batch calls and checks both the return
// codes and the bytes left in the host file. SetUp catalogs the data set and points DD "DA" at it.
// The block helpers pass a relative number as the key, while the inherited write and readAll pass
// no key and go record by record. Tests close the descriptor before comparing the file at path_.
class DirectIo : public HostIoTest {
protected:
    void SetUp() override {
        HostIoTest::SetUp();
        path_ = define("PAY.DIRECT", "DA", "F", 4);
        setDd("DA", "DSN=PAY.DIRECT");
    }

    static int readBlock(int fd, int block, std::string& area, int keyLength = 4) {
        // Passed in as the capacity of the area; the value after the call is not handed back, so
        // callers judge by the area's contents.
        int length = static_cast<int>(area.size());
        return vexa_batch_read2(fd, 0, &block, keyLength, area.data(), &length, VEXA_FLAG_RELATIVE);
    }
    static int writeBlock(int fd, int block, const std::string& data, int keyLength = 4) {
        return vexa_batch_write(fd, 0, &block, keyLength, data.data(), static_cast<int>(data.size()),
                                VEXA_FLAG_RELATIVE);
    }
    static int rewriteBlock(int fd, int block, const std::string& data) {
        return vexa_batch_rewrite(fd, 0, &block, 4, data.data(), static_cast<int>(data.size()), VEXA_FLAG_RELATIVE);
    }

    std::string path_;
};

TEST_F(DirectIo, BlocksAreWrittenReadAndRewrittenByNumber) {
    const int fd = open("DA", kDirectUpdate);
    ASSERT_GE(fd, 0);
    EXPECT_EQ(rewriteBlock(fd, 0, "XXXX"), VEXA_ERR_NOT_FOUND);  // the caller then writes
    ASSERT_EQ(writeBlock(fd, 2, "CCCC"), 0);                     // the gap is zero-filled
    EXPECT_EQ(rewriteBlock(fd, 3, "DDDD"), VEXA_ERR_NOT_FOUND);
    ASSERT_EQ(rewriteBlock(fd, 0, "AAAA"), 0);
    EXPECT_EQ(writeBlock(fd, 1, "TOOLONG"), VEXA_ERR_RECORD_LENGTH);
    EXPECT_EQ(writeBlock(fd, 1, "BBBB", 8), VEXA_ERR_BAD_REQUEST);  // the key is a 4-byte number

    // The filler is not zero, so the zeros expected from block 1 must come from the read itself.
    std::string area(4, '?');
    ASSERT_EQ(readBlock(fd, 1, area), 0);
    EXPECT_EQ(area, std::string(4, '\0'));
    ASSERT_EQ(readBlock(fd, 2, area), 0);
    EXPECT_EQ(area, "CCCC");
    // Blocks 0 to 2 exist, so 3 lies past the end, while a negative number gets a different code.
    EXPECT_EQ(readBlock(fd, 3, area), VEXA_ERR_END_OF_DATA);
    EXPECT_EQ(readBlock(fd, -1, area), VEXA_ERR_NOT_FOUND);
    std::string small(3, '\0');
    EXPECT_EQ(readBlock(fd, 0, small), VEXA_ERR_RECORD_LENGTH);
    ASSERT_EQ(vexa_batch_close(fd, 0), 0);
    EXPECT_EQ(readFile(path_), std::string("AAAA") + std::string(4, '\0') + "CCCC");
}

TEST_F(DirectIo, InputReadsBlocksAndRecordsButWritesNothing) {
    {
        // The temporary stream closes at the end of the statement, so the 8 bytes are in the file
        // before the open.
        std::ofstream(path_, std::ios::binary) << "AAAABBBB";
    }
    const int fd = open("DA", kDirectInput);
    ASSERT_GE(fd, 0);
    EXPECT_EQ(writeBlock(fd, 0, "XXXX"), VEXA_ERR_BAD_REQUEST);
    EXPECT_EQ(rewriteBlock(fd, 0, "XXXX"), VEXA_ERR_BAD_REQUEST);
    EXPECT_EQ(write(fd, "XXXX"), VEXA_ERR_BAD_REQUEST);
    std::string area(4, '\0');
    ASSERT_EQ(readBlock(fd, 1, area), 0);
    EXPECT_EQ(area, "BBBB");
    EXPECT_EQ(vexa_batch_close(fd, 0), 0);

    // A new open starts at the first block, whatever block the earlier descriptor read.
    const int sequential = open("DA", kDirectInput);
    EXPECT_EQ(readAll(sequential), (std::vector<std::string>{"AAAA", "BBBB"}));
    EXPECT_EQ(vexa_batch_close(sequential, 0), 0);
    EXPECT_EQ(readFile(path_), "AAAABBBB");
}

TEST_F(DirectIo, SequentialRecordsAreWrittenAsOnASequentialDataSet) {
    const int fd = open("DA", kDirectUpdate);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(write(fd, "AAAA"), 0);
    ASSERT_EQ(write(fd, "BBBB"), 0);
    // A short record is refused rather than padded, so the file ends at 8 bytes.
    EXPECT_EQ(write(fd, "BB"), VEXA_ERR_RECORD_LENGTH);
    ASSERT_EQ(vexa_batch_close(fd, 0), 0);
    EXPECT_EQ(readFile(path_), "AAAABBBB");
}

} // namespace
} // namespace tavix::test
