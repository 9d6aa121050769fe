#include "vm/HeapManager.h"

#include <cstdio>
#include <cstdlib>

namespace tavix::vm {

HeapManager::HeapManager(int64_t* stackPtr, int64_t* heapPtr24, int64_t* heapPtr31)
    : stackPtr(stackPtr), heapPtr24(heapPtr24), heapPtr31(heapPtr31) {}

int HeapManager::sizeClass(uint64_t size) {
    const uint64_t units = size >> 4;
    return units == 0 ? 0 : 64 - __builtin_clzll(units);
}

void HeapManager::overflow() {
    std::printf("TAVIX: STACK CORRUPTED! HEAP AREA OVERFLOWED STACK AREA\n");
    std::fflush(stdout);
    std::exit(255);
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
        std::exit(255);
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
    auto& used = usedMap[arena][c];

    if (sharedFlag) {
        for (const auto& [start, heap] : used)
            if (heap.sharedFlag) return start;
    }

    auto& freeList = freeMap[arena][c];
    if (!freeList.empty()) {
        auto it = freeList.begin();
        Heap heap = it->second;
        freeList.erase(it);
        heap.getmainFlag = getmainFlag;
        heap.sharedFlag = sharedFlag;
        used.emplace(heap.start, heap);
        return heap.start;
    }

    // A fresh block; both arenas start above 0, so 0 is never a block.
    int64_t* next = arena == 0 ? heapPtr24 : heapPtr31;
    const uint64_t start = static_cast<uint64_t>(*next);
    const int64_t end = *next + static_cast<int64_t>(blockSize(c));
    if (arena == 0 ? end >= *stackPtr : end > static_cast<int64_t>(kArena1End)) return 0;
    *next = end;
    used.emplace(start, Heap{sharedFlag, getmainFlag, start});
    return start;
}

HeapManager::Where HeapManager::findUsed(uint64_t pos) const {
    for (int arena = 0; arena < kArenas; ++arena)
        for (int c = 0; c < kClasses; ++c)
            if (usedMap[arena][c].count(pos) != 0) return {arena, c};
    return {};
}

uint64_t HeapManager::deallocHeap(uint64_t pos) {
    const Where w = findUsed(pos);
    if (w.arena < 0) return 0;
    auto& used = usedMap[w.arena][w.sizeClass];
    auto it = used.find(pos);
    if (!it->second.getmainFlag) return 0;
    Heap heap = it->second;
    heap.sharedFlag = false;
    used.erase(it);
    freeMap[w.arena][w.sizeClass].emplace(pos, heap);
    return pos;
}

uint64_t HeapManager::releaseHeap(uint64_t pos) {
    const Where w = findUsed(pos);
    if (w.arena < 0) return 0;
    auto& used = usedMap[w.arena][w.sizeClass];
    auto it = used.find(pos);
    if (it->second.sharedFlag) return 0;
    Heap heap = it->second;
    used.erase(it);
    freeMap[w.arena][w.sizeClass].emplace(pos, heap);
    return pos;
}

uint64_t HeapManager::findHeap(uint64_t pos) const {
    const Where w = findUsed(pos);
    if (w.arena < 0) return 0;
    return usedMap[w.arena][w.sizeClass].at(pos).getmainFlag ? pos : 0;
}

int HeapManager::usedClassAt(uint64_t pos) const { return findUsed(pos).sizeClass; }

void HeapManager::clear() {
    for (int arena = 0; arena < kArenas; ++arena) {
        for (int c = 0; c < kClasses; ++c) {
            auto& used = usedMap[arena][c];
            for (auto it = used.begin(); it != used.end();) {
                if (it->second.sharedFlag) {
                    ++it;
                    continue;
                }
                freeMap[arena][c].emplace(it->first, it->second);
                it = used.erase(it);
            }
        }
    }
}

} // namespace tavix::vm
