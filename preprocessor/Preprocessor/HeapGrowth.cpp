/*
 * Sets the limits of glibc's malloc, then forces one growth of the heap so that the new range can
 * be marked for huge pages.
 */
#include "preprocessor/Preprocessor/HeapGrowth.h"

#include <malloc.h>
#include <sys/mman.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>

namespace tavix::preprocessor {

void growHeapInLargeSteps()
{
    constexpr std::size_t HeapStep = std::size_t{64} << 20;
    constexpr std::uintptr_t HugePage = std::uintptr_t{2} << 20;
    // Blocks below 32 MiB come from the heap instead of separate mappings.
    mallopt(M_MMAP_THRESHOLD, static_cast<int>(HeapStep / 2));
    mallopt(M_TOP_PAD, static_cast<int>(HeapStep));
    mallopt(M_TRIM_THRESHOLD, static_cast<int>(HeapStep * 2));
    const auto before = reinterpret_cast<std::uintptr_t>(sbrk(0));
    // Written to, so the compiler keeps the allocation that grows the heap.
    auto* grow = static_cast<volatile char*>(std::malloc(HugePage));
    if (grow == nullptr) {
        return;
    }
    grow[0] = 0;
    const auto after = reinterpret_cast<std::uintptr_t>(sbrk(0));
    std::free(const_cast<char*>(grow));
    // Rounds inward to whole 2 MiB pages: a heap grown from 3 MiB to 69 MiB gives the range 4 to
    // 68 MiB.
    const std::uintptr_t begin = (before + HugePage - 1) & ~(HugePage - 1);
    const std::uintptr_t end = after & ~(HugePage - 1);
    if (end > begin) {
        madvise(reinterpret_cast<void*>(begin), end - begin, MADV_HUGEPAGE);
    }
}

} // namespace tavix::preprocessor
