#pragma once
// The heap of simulated storage: two arenas (arena 0 below 16 MiB for AMODE_24
// requests, growing from 8196 toward the entry stack; arena 1 from 0x1000000
// for the others), each cut into power-of-two blocks by size class, with a
// free list per class. Blocks are never joined or split.
#include <compare>
#include <cstdint>
#include <map>
#include <unordered_map>

#include "common/CommDef.h"

namespace tavix::vm {

class HeapManager {
public:
    struct Heap {
        bool sharedFlag = false;  // reserved for good: survives clear
        bool getmainFlag = false; // obtained by GETMAIN: FREEMAIN may release it
        uint64_t start = 0;
    };

    static constexpr int kArenas = 2;
    static constexpr int kClasses = 24;
    static constexpr uint64_t kArena0Start = 8196;
    static constexpr uint64_t kArena1Start = 0x1000000;
    static constexpr uint64_t kArena1End = 0x3FFFFFFE;
    // Largest request served is one byte less: a request of this size or more is refused.
    static constexpr uint64_t kMaxAllocSize = 0x8000000;

    // Pointers to the data area's stack pointer and arena pointers; the manager
    // advances the arena pointers and reads the stack pointer.
    HeapManager(int64_t* stackPtr, int64_t* heapPtr24, int64_t* heapPtr31);

    // Start of a block for `size` bytes, or 0 for size 0 (with a message).
    // A shared request is a permanent reservation: its block is never returned
    // by clear, and a later shared request of the same arena and class gets the
    // same block back (the system-stub area keeps its addresses across clears).
    // Size >= kMaxAllocSize and arena overflow end the process.
    uint64_t allocHeap(uint64_t size, bool getmainFlag, bool sharedFlag, AddressModeType amode);
    // The same for a request the program may be refused (GETMAIN): a size the
    // heap cannot serve, or no room left in the arena, gives 0 and changes nothing.
    uint64_t tryAllocHeap(uint64_t size, bool getmainFlag, AddressModeType amode);
    // Releases the GETMAIN block starting at `pos`: `pos`, else 0 and nothing changes.
    uint64_t deallocHeap(uint64_t pos);
    // `pos` when a GETMAIN block in use starts there, else 0.
    uint64_t findHeap(uint64_t pos) const;
    // Releases the block in use starting at `pos` whatever its kind (not a
    // shared one): `pos`, else 0. Used for pushed parameter copies.
    uint64_t releaseHeap(uint64_t pos);
    // Every block in use, except shared ones, becomes free.
    void clear();

    // Size class of a request: bit length of size / 16 (0 for 1..15 bytes).
    static int sizeClass(uint64_t size);
    static uint64_t blockSize(int sizeClass) { return uint64_t{16} << sizeClass; }

private:
    struct Where {
        int arena;
        int sizeClass;
    };
    struct Block {
        Heap heap;
        Where where;
    };
    // A free block's place: arena, class, start (the lowest start of a class first).
    struct FreeKey {
        int arena;
        int sizeClass;
        uint64_t start;
        auto operator<=>(const FreeKey&) const = default;
    };
    // A block of the request's class (size 1 to kMaxAllocSize - 1): a free one,
    // else a fresh one when the arena has room for it; 0 when it has not.
    uint64_t take(uint64_t size, bool getmainFlag, bool sharedFlag, AddressModeType amode);
    // Moves the block in use at `it` to the free blocks.
    void release(std::unordered_map<uint64_t, Block>::iterator it);
    [[noreturn]] static void overflow();

    // Blocks never overlap, so a start names one block in use.
    std::map<FreeKey, Heap> freeBlocks;
    std::unordered_map<uint64_t, Block> usedBlocks;
    int64_t* stackPtr;
    int64_t* heapPtr24;
    int64_t* heapPtr31;
};

} // namespace tavix::vm
