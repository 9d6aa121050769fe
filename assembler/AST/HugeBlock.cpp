/*
 * Hands out and takes back the pools' large blocks, through aligned operator new and delete in one
 * branch and mmap and munmap in the other.
 */
#include "assembler/AST/HugeBlock.h"

#include <sys/mman.h>

#include <cstdint>
#include <new>

namespace tavix::assembler {

#ifdef TAVIX_POOL_ASAN
namespace {

constexpr std::align_val_t HUGE_BLOCK_ALIGNMENT{HUGE_BLOCK_SIZE};

} // namespace

void* allocateHugeBlock() {
    return ::operator new(HUGE_BLOCK_SIZE, HUGE_BLOCK_ALIGNMENT);
}

void freeHugeBlock(void* block) {
    ::operator delete(block, HUGE_BLOCK_ALIGNMENT);
}
#else
// Twice the size is mapped and what lies outside the aligned block is given back.
void* allocateHugeBlock() {
    constexpr std::size_t size = HUGE_BLOCK_SIZE;
    void* mapped = mmap(nullptr, 2 * size, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (mapped == MAP_FAILED) {
        throw std::bad_alloc();
    }
    const auto first = reinterpret_cast<std::uintptr_t>(mapped);
    // Rounds up to a multiple of the size: with 2 MiB, first 0x101000 gives block 0x200000, so
    // 0xff000 bytes go in front and 0x101000 behind.
    const std::uintptr_t block = (first + size - 1) & ~static_cast<std::uintptr_t>(size - 1);
    // munmap rejects a length of zero, which an already aligned mapping would give; the tail is
    // never empty.
    if (block != first) {
        munmap(mapped, block - first);
    }
    munmap(reinterpret_cast<void*>(block + size), first + size - block);
#ifdef MADV_HUGEPAGE
    madvise(reinterpret_cast<void*>(block), size, MADV_HUGEPAGE); // only advice: failure changes nothing
#endif
    return reinterpret_cast<void*>(block);
}

void freeHugeBlock(void* block) {
    munmap(block, HUGE_BLOCK_SIZE);
}
#endif

} // namespace tavix::assembler
