#pragma once
// Large blocks of memory for the assembler's pools: 2 MiB each, aligned to their size, so
// that the kernel can back a whole block with one huge page and a large source costs few
// page faults. Sanitizer builds take them from the ordinary allocator instead, whose memory
// the leak checker scans, and make them 32 KiB: the sanitizer maps, poisons and quarantines
// every 2 MiB block afresh, which made each short run (a test, a fuzz input) cost
// milliseconds.
#include <cstddef>

#if defined(__SANITIZE_ADDRESS__)
#define TAVIX_POOL_ASAN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define TAVIX_POOL_ASAN 1
#endif
#endif

namespace tavix::assembler {

#ifdef TAVIX_POOL_ASAN
inline constexpr std::size_t HUGE_BLOCK_SIZE = 32 * 1024;
#else
inline constexpr std::size_t HUGE_BLOCK_SIZE = 2 * 1024 * 1024;
#endif

// A fresh block of HUGE_BLOCK_SIZE bytes; std::bad_alloc when there is no memory.
void* allocateHugeBlock();
void freeHugeBlock(void* block);

} // namespace tavix::assembler
