// Watched ranges of storage: numbering, removal, copying and refused ranges.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "DebugPrograms.h"
#include "vm/Memory.h"
#include "vm/debug/backend/DebugMemory.h"

using namespace tavix::vm;
using namespace tavix::test;

namespace {

constexpr uint64_t kScratch = 0x300000; // storage no test program uses

// The map is walked in key order, so the numbers come out ascending and the newest watch is last.
std::vector<int32_t> watchNumbers() {
    std::vector<int32_t> numbers;
    for (const auto& [number, watch] : DebugMemory::GetInstance()->GetWatchMemory())
        numbers.push_back(number);
    return numbers;
}

class MemoryWatchTest : public ::testing::Test {
protected:
    // watchNumbers returns its own vector, so removing watches doesn't disturb the loop. The count
    // itself isn't reset: numbers go on rising from test to test, which is why the tests compare
    // with the numbers add gave them.
    void TearDown() override {
        for (int32_t number : watchNumbers())
            watches->RemoveWatchMemory(number);
    }

    // Adds a watch that must be accepted; its number.
    int32_t add(uint64_t address, int32_t length) {
        // EXPECT_TRUE and not ASSERT_TRUE, because the ASSERT macros can only be used in functions
        // that return void.
        EXPECT_TRUE(watches->AddWatchMemory(address, length));
        return watchNumbers().back();
    }

    const DebugPrograms* programs = &debugPrograms(); // loaded before any store is made
    DebugMemory* watches = DebugMemory::GetInstance();
};

// Numbering starts with the store, so this runs in a process of its own.
TEST(MemoryWatchNumbering, StartsAtOneAndIsNeverReused) {
    // In this style the child runs the test program anew and doesn't go on from the forked state,
    // so watches added by earlier tests can't shift the numbers.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // Three adds give 1, 2 and 3; 2 is removed, and the next add gets 4, leaving "1 3 4". The text
    // goes to stderr because that is the stream EXPECT_EXIT matches.
    EXPECT_EXIT(
        {
            debugPrograms();
            DebugMemory* watches = DebugMemory::GetInstance();
            for (int i = 0; i < 3; ++i)
                watches->AddWatchMemory(kScratch, 4);
            const bool removed = watches->RemoveWatchMemory(2);
            watches->AddWatchMemory(kScratch, 4);
            std::string text = removed ? "numbers:" : "not removed:";
            for (int32_t number : watchNumbers())
                text += " " + std::to_string(number);
            std::fprintf(stderr, "%s.\n", text.c_str());
            std::exit(0);
        },
        ::testing::ExitedWithCode(0), "numbers: 1 3 4\\.");
}

TEST_F(MemoryWatchTest, RemovingAnUnknownNumberChangesNothing) {
    const int32_t first = add(kScratch, 4);
    const int32_t second = add(kScratch, 4);
    ASSERT_TRUE(watches->RemoveWatchMemory(second));
    // A number already removed, one not given out yet, zero and a negative one.
    for (int32_t unknown : {second, second + 1, 0, -1})
        EXPECT_FALSE(watches->RemoveWatchMemory(unknown)) << unknown;
    EXPECT_EQ(watchNumbers(), (std::vector<int32_t>{first}));
}

TEST_F(MemoryWatchTest, SameRangeTwiceIsTwoWatchesEachWithTheBytes) {
    memory().setUInt32Value(kScratch, 0xC1C2C3C4);
    // The word lies in storage as C1 C2 C3 C4, so two bytes from offset 1 are C2 C3.
    const int32_t first = add(kScratch + 1, 2);
    const int32_t second = add(kScratch + 1, 2);
    ASSERT_NE(first, second);
    const auto all = watches->GetWatchMemory();
    for (int32_t number : {first, second}) {
        const MemoryWrapper& watch = all.at(number);
        EXPECT_EQ(watch.index, number);
        EXPECT_EQ(watch.address, kScratch + 1);
        EXPECT_EQ(watch.length, 2);
        EXPECT_EQ(watch.data, (std::vector<uint8_t>{0xC2, 0xC3}));
    }
}

TEST_F(MemoryWatchTest, RangesOutsideStorageOrOfBadLengthAreRefusedWithoutANumber) {
    // Memory::kSize - 3 with length 4 ends one byte past storage. In the last row the 64-bit sum
    // of address and length comes to 2, so a plain test of that sum against the size would let it
    // through.
    const struct {
        uint64_t address;
        int32_t length;
    } refused[] = {
        {kScratch, 0},
        {kScratch, -1},
        {kScratch, DebugMemory::kMaxWatchLength + 1},
        {Memory::kSize - 3, 4},
        {Memory::kSize, 1},
        {0x40000000, 1},
        {UINT64_MAX - 1, 4}, // wraps past zero
    };
    const int32_t before = add(kScratch, 1);
    for (const auto& c : refused)
        EXPECT_FALSE(watches->AddWatchMemory(c.address, c.length))
            << std::hex << c.address << std::dec << " " << c.length;
    EXPECT_EQ(watchNumbers(), (std::vector<int32_t>{before}));
    // The seven refusals in between used up no number, so the next accepted watch directly follows
    // the first.
    EXPECT_EQ(add(kScratch, 1), before + 1);
}

TEST_F(MemoryWatchTest, RangesAtTheLimitsAreCopied) {
    // The last four bytes of storage: the range ends exactly at Memory::kSize, which is still
    // allowed, as is a length of exactly kMaxWatchLength.
    memory().setUInt32Value(Memory::kSize - 4, 0x01020304);
    const int32_t last = add(Memory::kSize - 4, 4);
    const int32_t longest = add(kScratch, DebugMemory::kMaxWatchLength);
    const auto all = watches->GetWatchMemory();
    EXPECT_EQ(all.at(last).data, (std::vector<uint8_t>{1, 2, 3, 4}));
    EXPECT_EQ(all.at(longest).data.size(), static_cast<size_t>(DebugMemory::kMaxWatchLength));
}

} // namespace
