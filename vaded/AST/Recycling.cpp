/*
 * Hands out and takes back the memory of tree nodes. Freed blocks of up to 256 bytes wait in free
 * lists, one per 16-byte size step and thread, and larger ones go to the heap. With
 * TAVIX_VADED_KEEP_NOTHING defined, every block comes from the heap and returns there.
 */
#include "vaded/AST/Recycling.h"

#include <new>

namespace tavix_vaded {

#if defined(TAVIX_VADED_KEEP_NOTHING)

void* takeNodeMemory(std::size_t size)
{
    return ::operator new(size);
}

void giveNodeMemory(void* block, std::size_t size)
{
    ::operator delete(block, size);
}

#else

namespace {

// Blocks are kept in sizes of Step bytes, up to Step * Sizes.
constexpr std::size_t Step = 16;
constexpr std::size_t Sizes = 16;

// The link lies in the freed block itself, so a kept block needs no extra memory.
struct FreeBlock {
    FreeBlock* next;
};

// The kept blocks of each size, by (size / Step) - 1.
thread_local FreeBlock* freeBlocks[Sizes] = {};

// Rounds up: 40 and 48 bytes both give 3 steps, 49 bytes give 4.
std::size_t steps(std::size_t size)
{
    return (size + Step - 1) / Step;
}

} // namespace

void* takeNodeMemory(std::size_t size)
{
    const std::size_t count = steps(size);
    if (count < 1 || count > Sizes) {
        return ::operator new(size);
    }
    if (FreeBlock* block = freeBlocks[count - 1]; block != nullptr) {
        freeBlocks[count - 1] = block->next;
        return block;
    }
    // Takes the full rounded size, so that the block fits any later request of its step: one taken
    // for 40 bytes has 48.
    return ::operator new(count * Step);
}

void giveNodeMemory(void* block, std::size_t size)
{
    const std::size_t count = steps(size);
    if (block == nullptr) {
        return;
    }
    // The same test as in takeNodeMemory, so that a block which came from the heap with its exact
    // size goes back that way.
    if (count < 1 || count > Sizes) {
        ::operator delete(block, size);
        return;
    }
    auto* kept = static_cast<FreeBlock*>(block);
    kept->next = freeBlocks[count - 1];
    freeBlocks[count - 1] = kept;
}

#endif

} // namespace tavix_vaded
