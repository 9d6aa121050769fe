// The bound of the temporary-storage queues of one task: bytes (each item its
// length and 32, each queue 128), and items per queue.
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "tools/cicstx/CicsResponse.h"
#include "tools/cicstx/TempStorage.h"

namespace tavix::cicstx {
namespace {

// TempStorage is driven directly, without a task or program: first against a small byte limit,
// then against the item count of one queue. Each write builds on what the earlier ones left, so
// the steps cannot be reordered.
TEST(TempStorageLimit, WritesAndRewritesStayWithinTheLimit) {
    TempStorage storage(260);
    EXPECT_EQ(storage.write("Q", std::string(60, 'a'), std::nullopt).resp, RESP_NORMAL); // 128 + 32 + 60
    // A second item needs 10 + 32 bytes on top of 220, two more than the limit.
    EXPECT_EQ(storage.write("Q", std::string(10, 'b'), std::nullopt).resp, RESP_NOSPACE); // 262
    EXPECT_EQ(storage.write("OTHER", "", std::nullopt).resp, RESP_NOSPACE);               // 380
    EXPECT_EQ(storage.read("OTHER", std::nullopt).resp, RESP_QIDERR) << "no queue made";
    // A rewrite is charged only the difference: 220 - 60 + 100 is exactly 260, which still fits,
    // while 101 bytes would make 261.
    EXPECT_EQ(storage.write("Q", std::string(100, 'c'), 1).resp, RESP_NORMAL); // 260
    EXPECT_EQ(storage.write("Q", std::string(101, 'd'), 1).resp, RESP_NOSPACE);
    EXPECT_EQ(storage.read("Q", 1).data, std::string(100, 'c')) << "a refused rewrite keeps the item";
    EXPECT_EQ(storage.erase("Q"), RESP_NORMAL);
    EXPECT_EQ(storage.write("Q", std::string(100, 'e'), std::nullopt).resp, RESP_NORMAL) << "DELETEQ frees the space";
}

TEST(TempStorageLimit, AQueueHoldsAtMost32767Items) {
    TempStorage storage;
    // Empty items still cost 32 bytes each, about 1 MiB in all.
    for (int32_t n = 1; n <= kMaxTempStorageItems; ++n) ASSERT_EQ(storage.write("Q", "", std::nullopt).item, n);
    const TempStorageResult full = storage.write("Q", "", std::nullopt);
    EXPECT_EQ(full.resp, RESP_ITEMERR);
    EXPECT_EQ(full.numItems, kMaxTempStorageItems);
    EXPECT_EQ(storage.write("Q", "x", 1).resp, RESP_NORMAL) << "a rewrite adds no item";
    EXPECT_EQ(storage.write("R", "", std::nullopt).resp, RESP_NORMAL);
}

} // namespace
} // namespace tavix::cicstx
