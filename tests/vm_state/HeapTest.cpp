// Heap: size classes, the two arenas, GETMAIN/FREEMAIN, clear, the reserved
// system block, and the overflow checks between the 24-bit arena and the stack.
#include <cstdint>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "support/ChildProcess.h"
#include "vm/DataArea.h"
#include "vm/HeapManager.h"

using namespace tavix::vm;

namespace tavix {
namespace {

using test::runInChild;

const std::string kOverflow = "TAVIX: STACK CORRUPTED! HEAP AREA OVERFLOWED STACK AREA\n";

TEST(HeapSizeClass, IsTheBitLengthOfSizeOver16) {
    const std::vector<std::pair<uint64_t, int>> cases = {
        {1, 0}, {15, 0}, {16, 1}, {31, 1}, {32, 2}, {63, 2}, {64, 3}, {166, 4}, {4566, 9}, {0x7FFFFFF, 23}};
    for (auto [size, cls] : cases) {
        EXPECT_EQ(HeapManager::sizeClass(size), cls) << size;
    }
    EXPECT_EQ(HeapManager::blockSize(4), 256u);
    EXPECT_EQ(HeapManager::blockSize(23), 128u << 20);
}

TEST(Heap, FirstRequestsOfAFreshMachineLieWhereTheLoaderExpectsThem) {
    DataArea area;
    EXPECT_EQ(area.allocHeap(166, true, AMODE_24), 8196u); // the stub area: a 256-byte block
    EXPECT_EQ(area.allocHeap(4566, false, AMODE_24), 8452u); // the control blocks: 8192 bytes
    EXPECT_EQ(area.getHeapPointer24(), 8452 + 8192);
    EXPECT_EQ(area.allocHeap(4, false, AMODE_31), 0x1000000u);
    EXPECT_EQ(area.allocHeap(4, false, AMODE_ANY), 0x1000010u);
}

TEST(Heap, BlocksArePowersOfTwoCutEndToEnd) {
    DataArea area;
    std::vector<uint64_t> starts;
    for (uint64_t size : {1, 15, 16, 31, 32, 1}) starts.push_back(area.allocHeap(size, false, AMODE_31));
    std::vector<uint64_t> sizes;
    for (std::size_t i = 1; i < starts.size(); ++i) sizes.push_back(starts[i] - starts[i - 1]);
    EXPECT_EQ(sizes, (std::vector<uint64_t>{16, 16, 32, 32, 64}));
    for (uint64_t s : starts) EXPECT_EQ(s % 16, 0u);
}

TEST(Heap, GetmainBlockFreedIsHandedOutAgainZeroed) {
    DataArea area;
    const uint64_t first = area.addMain(100, AMODE_24);
    area.getMemory()->set(first, 0xEE, 128);
    EXPECT_EQ(area.findMain(first), first);
    EXPECT_EQ(area.deleteMain(first, 100), first);
    EXPECT_EQ(area.findMain(first), 0u);
    const uint64_t second = area.addMain(120, AMODE_24);
    EXPECT_EQ(second, first);
    for (uint64_t i = 0; i < 120; ++i) ASSERT_EQ(area.getMemory()->getUInt8Value(second + i), 0) << i;
    EXPECT_EQ(area.getMemory()->getUInt8Value(second + 120), 0xEE); // beyond the request: not cleared
}

TEST(Heap, FreemainOfAnAddressInsideABlockIsNotFound) {
    DataArea area;
    const uint64_t block = area.addMain(64, AMODE_24);
    testing::internal::CaptureStdout();
    EXPECT_EQ(area.deleteMain(block + 8, 64), 0u);
    EXPECT_EQ(testing::internal::GetCapturedStdout(),
              "TAVIX: FREEMAIN ADDRESS NOT FOUND = [" + std::to_string(block + 8) + "]\n");
    EXPECT_EQ(area.findMain(block), block); // still in use
}

TEST(Heap, ProgramStorageIsNotReleasedByFreeHeap) {
    DataArea area;
    const uint64_t program = area.allocHeap(200, false, AMODE_24);
    EXPECT_EQ(area.freeHeap(program), 0u);
    EXPECT_EQ(area.findMain(program), 0u);
    EXPECT_NE(area.allocHeap(200, false, AMODE_24), program);
}

TEST(Heap, ClearFreesEveryBlockAndTheirGetmainUseCanBeFreed) {
    DataArea area;
    const uint64_t program = area.allocHeap(200, false, AMODE_24);
    const int64_t heap24 = area.getHeapPointer24();
    area.clear();
    EXPECT_EQ(area.getHeapPointer24(), heap24);
    const uint64_t getmain = area.addMain(200, AMODE_24);
    EXPECT_EQ(getmain, program);
    EXPECT_EQ(area.deleteMain(getmain, 200), getmain);
}

TEST(Heap, BlocksAreNeverJoined) {
    DataArea area;
    const uint64_t a = area.addMain(8, AMODE_31);
    const uint64_t b = area.addMain(8, AMODE_31);
    ASSERT_EQ(b, a + 16);
    area.deleteMain(a, 8);
    area.deleteMain(b, 8);
    const uint64_t wide = area.addMain(20, AMODE_31); // class 1: not made of the two free 16-byte blocks
    EXPECT_EQ(wide, b + 16);
    EXPECT_EQ(area.addMain(8, AMODE_31), a); // the lowest free block of a class first
}

TEST(Heap, TheSystemBlockIsReservedForGood) {
    DataArea area;
    ASSERT_EQ(area.allocHeap(166, true, AMODE_24), 8196u);
    HeapManager* heap = area.getHeapManager();
    EXPECT_EQ(area.freeHeap(8196), 0u);
    EXPECT_EQ(heap->releaseHeap(8196), 0u);
    for (int round = 0; round < 3; ++round) {
        area.clear();
        // Requests of the same class after a clear get other blocks...
        EXPECT_NE(area.addMain(166, AMODE_24), 8196u);
        EXPECT_NE(area.allocHeap(200, false, AMODE_24), 8196u);
        // ...and the reservation made again gets the same block.
        EXPECT_EQ(area.allocHeap(166, true, AMODE_24), 8196u);
    }
}

TEST(Heap, ZeroSizeIsIgnoredWithAMessage) {
    DataArea area;
    testing::internal::CaptureStdout();
    EXPECT_EQ(area.allocHeap(0, false, AMODE_24), 0u);
    EXPECT_EQ(area.addMain(0, AMODE_31), 0u);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "TAVIX: SIZE 0 MEMORY ALLOCATION REQUESTED, IGNORING\n"
                                                      "TAVIX: SIZE 0 MEMORY ALLOCATION REQUESTED, IGNORING\n");
}

TEST(Heap, RequestsOf128MiBOrMoreAreRefused) {
    const std::vector<std::pair<uint64_t, std::string>> cases = {
        {0x8000000, "134217728"}, {0x8000001, "134217729"}, {static_cast<uint64_t>(int64_t{-5}), "-5"}};
    for (const auto& [size, shown] : cases) {
        SCOPED_TRACE(shown);
        const auto r = runInChild([size = size] {
            int64_t sp = 0xFFFFFF, h24 = 8196, h31 = 0x1000000;
            HeapManager heap(&sp, &h24, &h31);
            heap.allocHeap(size, true, false, AMODE_31);
        });
        EXPECT_EQ(r.status, 255);
        EXPECT_EQ(r.output, "TAVIX: REQUESTED ALLOC SIZE = [" + shown +
                                "]\nTAVIX: MAXIMUM ALLOC SIZE AVAILABLE = [134217728]\n"
                                "TAVIX: MEMORY ALLOC SIZE IS TOO BIG\n");
    }
    int64_t sp = 0xFFFFFF, h24 = 8196, h31 = 0x1000000;
    HeapManager heap(&sp, &h24, &h31);
    EXPECT_EQ(heap.allocHeap(0x7FFFFFF, false, false, AMODE_31), 0x1000000u);
    EXPECT_EQ(h31, 0x1000000 + (128 << 20));
}

TEST(Heap, TheUpperArenaEndsAtTheImageEnd) {
    const auto r = runInChild([] {
        int64_t sp = 0xFFFFFF, h24 = 8196, h31 = 0x1000000;
        HeapManager heap(&sp, &h24, &h31);
        for (int i = 0; i < 7; ++i) heap.allocHeap(0x7FFFFFF, false, false, AMODE_31);
        std::printf("SEVEN\n");
        heap.allocHeap(0x7FFFFFF, false, false, AMODE_31);
    });
    EXPECT_EQ(r.status, 255);
    EXPECT_EQ(r.output, "SEVEN\n" + kOverflow);
}

TEST(Heap, A24BitRequestReachingTheStackEndsTheRunEvenWithOtherClassesFree) {
    const auto r = runInChild([] {
        DataArea area;
        const uint64_t small = area.addMain(8, AMODE_24);
        area.deleteMain(small, 8);
        area.setStackPointer(area.getHeapPointer24() + 256);
        std::printf("LOW STACK\n");
        area.allocHeap(200, false, AMODE_24); // a fresh 256-byte block would reach the stack
    });
    EXPECT_EQ(r.status, 255);
    EXPECT_EQ(r.output, "LOW STACK\n" + kOverflow);
}

TEST(Heap, AGetmainTheHeapCannotServeGivesZeroAndChangesNothing) {
    DataArea area;
    area.allocHeap(4566, false, AMODE_24);
    const int64_t next = area.getHeapPointer24();
    area.setStackPointer(next + 256);
    EXPECT_EQ(area.addMain(200, AMODE_24), 0u); // a fresh 256-byte block would reach the stack
    EXPECT_EQ(area.getHeapPointer24(), next);
    EXPECT_EQ(area.addMain(100, AMODE_24), static_cast<uint64_t>(next)); // a 128-byte block still fits
    const int64_t upper = area.getHeapPointer31();
    EXPECT_EQ(area.addMain(0x8000000, AMODE_31), 0u);
    EXPECT_EQ(area.addMain(static_cast<uint64_t>(int64_t{-5}), AMODE_31), 0u);
    EXPECT_EQ(area.getHeapPointer31(), upper);
}

TEST(EntryStack, GrowingIntoTheHeapEndsTheRun) {
    DataArea area;
    area.allocHeap(4566, false, AMODE_24);
    const int64_t room = area.getStackPointer() - area.getHeapPointer24();
    const auto fits = runInChild([&] {
        std::printf("%lld\n", static_cast<long long>(area.lowerStackPointer(room - 1)));
    });
    EXPECT_EQ(fits.status, 0);
    EXPECT_EQ(fits.output, std::to_string(area.getHeapPointer24() + 1) + "\n");
    for (int64_t size : {room, room + 1, int64_t{0x7FFFFFFF}}) {
        const auto r = runInChild([&] { area.lowerStackPointer(size); });
        EXPECT_EQ(r.status, 255) << size;
        EXPECT_EQ(r.output, kOverflow) << size;
    }
}

TEST(EntryStack, SpaceReleasedOutOfOrderComesBackWithTheSpaceBelowIt) {
    DataArea area;
    const int64_t top = area.getStackPointer();
    const int64_t a = area.lowerStackPointer(24);
    const int64_t b = area.lowerStackPointer(12);
    const int64_t c = area.lowerStackPointer(40);
    EXPECT_TRUE(area.releaseStackSpace(a, 24)); // above the top: kept aside
    EXPECT_EQ(area.getStackPointer(), c);
    EXPECT_TRUE(area.releaseStackSpace(c, 40));
    EXPECT_EQ(area.getStackPointer(), b);
    EXPECT_TRUE(area.releaseStackSpace(b, 12)); // takes the space of a with it
    EXPECT_EQ(area.getStackPointer(), top);
    EXPECT_FALSE(area.releaseStackSpace(top - 100, 8)); // below the stack pointer: already free
}

} // namespace
} // namespace tavix
