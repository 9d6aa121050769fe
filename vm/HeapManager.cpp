/*
 * Serves storage requests by rounding each up to a power-of-two block, which is then held in one
 * of two maps, in use or free. Both allocation entry points go through take, which tries a free
 * block of the class before it advances the arena pointer; every way of giving a block back goes
 * through release. Nothing here moves an arena pointer back, so a released block can serve only
 * later requests of its own arena and class.
 */
#include "vm/HeapManager.h"

#include <cstdio>
#include <cstdlib>
#include <iterator>

#include "common/files/StepEnd.h"

namespace tavix::vm {

HeapManager::HeapManager(int64_t* stackPtr, int64_t* heapPtr24, int64_t* heapPtr31)
    : stackPtr(stackPtr), heapPtr24(heapPtr24), heapPtr31(heapPtr31) {}

int HeapManager::sizeClass(uint64_t size) {
    // __builtin_clzll is undefined for 0, so sizes below 16 are answered apart. Size 100 gives 6
    // units, class 3 and a block of 128 bytes; size 16 gives class 1 and 32 bytes, so a power of
    // two from 16 up gets a block twice its size.
    const uint64_t units = size >> 4;
    return units == 0 ? 0 : 64 - __builtin_clzll(units);
}

void HeapManager::overflow() {
    std::printf("TAVIX: STACK CORRUPTED! HEAP AREA OVERFLOWED STACK AREA\n");
    std::fflush(stdout);
    endStepByFailure();
}

namespace {
bool zeroSizeRequest(uint64_t size) {
    if (size != 0) return false;
    std::printf("TAVIX: SIZE 0 MEMORY ALLOCATION REQUESTED, IGNORING\n");
    std::fflush(stdout);
    return true;
}
} // namespace

uint64_t HeapManager::allocHeap(uint64_t size, bool getmainFlag, bool sharedFlag, AddressModeType amode) {
    if (zeroSizeRequest(size)) return 0;
    // A request of exactly kMaxAllocSize would need a 25th class: refused like a larger one.
    if (size >= kMaxAllocSize) {
        std::printf("TAVIX: REQUESTED ALLOC SIZE = [%d]\n", static_cast<int32_t>(static_cast<uint32_t>(size)));
        std::printf("TAVIX: MAXIMUM ALLOC SIZE AVAILABLE = [%llu]\n", static_cast<unsigned long long>(kMaxAllocSize));
        std::printf("TAVIX: MEMORY ALLOC SIZE IS TOO BIG\n");
        std::fflush(stdout);
        endStepByFailure();
    }
    const uint64_t start = take(size, getmainFlag, sharedFlag, amode);
    if (start == 0) overflow();
    return start;
}

uint64_t HeapManager::tryAllocHeap(uint64_t size, bool getmainFlag, AddressModeType amode) {
    if (zeroSizeRequest(size) || size >= kMaxAllocSize) return 0;
    return take(size, getmainFlag, false, amode);
}

uint64_t HeapManager::take(uint64_t size, bool getmainFlag, bool sharedFlag, AddressModeType amode) {
    const int c = sizeClass(size);
    const int arena = amode == AMODE_24 ? 0 : 1;

    if (sharedFlag) {
        // At most one shared block is in use per arena and class, since another is made only when
        // this search finds none; the map's order does not matter.
        for (const auto& [start, block] : usedBlocks)
            if (block.heap.sharedFlag && block.where.arena == arena && block.where.sizeClass == c) return start;
    }

    // Start 0 sorts before every real block, so with no free block of this class the search lands
    // on a later key or the end.
    auto lowest = freeBlocks.lower_bound(FreeKey{arena, c, 0});
    if (lowest != freeBlocks.end() && lowest->first.arena == arena && lowest->first.sizeClass == c) {
        Heap heap = lowest->second;
        freeBlocks.erase(lowest);
        heap.getmainFlag = getmainFlag;
        heap.sharedFlag = sharedFlag;
        usedBlocks.emplace(heap.start, Block{heap, {arena, c}});
        return heap.start;
    }

    // A fresh block; both arenas start above 0, so 0 is never a block.
    int64_t* next = arena == 0 ? heapPtr24 : heapPtr31;
    const uint64_t start = static_cast<uint64_t>(*next);
    const int64_t end = *next + static_cast<int64_t>(blockSize(c));
    // Tested before the pointer is advanced, so a refused request leaves the arena as it was.
    if (arena == 0 ? end >= *stackPtr : end > static_cast<int64_t>(kArena1End)) return 0;
    *next = end;
    usedBlocks.emplace(start, Block{Heap{sharedFlag, getmainFlag, start}, {arena, c}});
    return start;
}

void HeapManager::release(std::unordered_map<uint64_t, Block>::iterator it) {
    // Copied first, because erase destroys the entry the iterator refers to.
    const Block block = it->second;
    usedBlocks.erase(it);
    freeBlocks.emplace(FreeKey{block.where.arena, block.where.sizeClass, block.heap.start}, block.heap);
}

uint64_t HeapManager::deallocHeap(uint64_t pos) {
    auto it = usedBlocks.find(pos);
    if (it == usedBlocks.end() || !it->second.heap.getmainFlag) return 0;
    it->second.heap.sharedFlag = false;
    release(it);
    return pos;
}

uint64_t HeapManager::releaseHeap(uint64_t pos) {
    auto it = usedBlocks.find(pos);
    if (it == usedBlocks.end() || it->second.heap.sharedFlag) return 0;
    release(it);
    return pos;
}

uint64_t HeapManager::findHeap(uint64_t pos) const {
    auto it = usedBlocks.find(pos);
    return it != usedBlocks.end() && it->second.heap.getmainFlag ? pos : 0;
}

void HeapManager::clear() {
    for (auto it = usedBlocks.begin(); it != usedBlocks.end();) {
        // Taken before release, whose erase invalidates the current iterator but no other.
        auto next = std::next(it);
        if (!it->second.heap.sharedFlag) release(it);
        it = next;
    }
}

} // namespace tavix::vm
