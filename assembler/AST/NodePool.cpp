/*
 * Refills and tears down the node pool. The header's inline paths only move cursors through the
 * newest block or chunk; when one runs out, the code here takes a huge block, lists it in the
 * shared Storage and points the cursors at it. release() and size() walk those lists, relying on
 * one rule: a new chunk starts only when the last is full.
 */
#include "assembler/AST/NodePool.h"

#include <cstdint>
#include <new>
#include <vector>

#ifdef TAVIX_POOL_ASAN
#include <sanitizer/asan_interface.h>
#define TAVIX_POISON(p, n) ASAN_POISON_MEMORY_REGION((p), (n))
#define TAVIX_UNPOISON(p, n) ASAN_UNPOISON_MEMORY_REGION((p), (n))
#else
#define TAVIX_POISON(p, n) ((void)(p), (void)(n))
#define TAVIX_UNPOISON(p, n) ((void)(p), (void)(n))
#endif

namespace tavix::assembler {

namespace {

#ifdef TAVIX_POOL_ASAN
// Poisoned gap after every carved node, so that an overflow into the next one is reported.
constexpr std::size_t REDZONE = 16;
#else
constexpr std::size_t REDZONE = 0;
#endif

struct Storage {
    std::vector<char*> blocks;
    std::vector<void*> largeAllocations;
    std::vector<NodePool::Record*> recordChunks;
    std::vector<ASMNode**> nodeChunks;
};

Storage& storage() {
    // Never destroyed: nodes stay valid until the process ends unless release() is called.
    static auto* instance = new Storage();
    return *instance;
}

// Makes a fresh block the current one.
std::uintptr_t startBlock() {
    char* block = static_cast<char*>(allocateHugeBlock());
    storage().blocks.push_back(block);
    // The whole block starts out poisoned and a carve opens only its own bytes, so an access to
    // the uncarved rest is reported.
    TAVIX_POISON(block, NodePool::BLOCK_SIZE);
    return reinterpret_cast<std::uintptr_t>(block);
}

} // namespace

void* NodePool::carveOutOfLine(std::size_t size, std::size_t align) {
    static_assert(BLOCK_ALIGN <= BLOCK_SIZE, "blocks are aligned to their size");
    static_assert(MAX_CARVED_SIZE + REDZONE <= BLOCK_SIZE, "a block holds the largest carved node");
    // Rounds up to a multiple of align, a power of two: with align 8, 4101 becomes 4108 & ~7 =
    // 4104.
    std::uintptr_t start = (cursors.blockNext + (align - 1)) & ~static_cast<std::uintptr_t>(align - 1);
    // The cursors start at zero, so the first node comes here too. The rest of the old block is
    // given up.
    if (start + size + REDZONE > cursors.blockEnd) {
        start = startBlock();
        cursors.blockEnd = start + BLOCK_SIZE;
    }
    cursors.blockNext = start + size + REDZONE;
    void* memory = reinterpret_cast<void*>(start);
    TAVIX_UNPOISON(memory, size);
    return memory;
}

void* NodePool::allocateLarge(std::size_t size) {
    void* memory = ::operator new(size);
    storage().largeAllocations.push_back(memory);
    return memory;
}

void NodePool::startRecordChunk() {
    auto* chunk = static_cast<Record*>(allocateHugeBlock());
    storage().recordChunks.push_back(chunk);
    cursors.recordNext = chunk;
    cursors.recordEnd = chunk + RECORDS_PER_CHUNK;
}

void NodePool::startNodeChunk() {
    auto* chunk = static_cast<ASMNode**>(allocateHugeBlock());
    storage().nodeChunks.push_back(chunk);
    cursors.nodeNext = chunk;
    cursors.nodeEnd = chunk + NODES_PER_CHUNK;
}

namespace {

// Calls destroy on every entry of the chunks, newest first, and frees the chunks; `newest`
// is the free room of the last chunk.
template <class Entry, class Destroy>
void destroyNewestFirst(std::vector<Entry*>& chunks, Entry* newest, std::size_t perChunk, Destroy destroy) {
    for (std::size_t i = chunks.size(); i-- > 0;) {
        Entry* const first = chunks[i];
        // Older chunks are full. With two chunks of 4 and one entry in the second, that entry goes
        // first, then entries 3 to 0 of the first chunk.
        Entry* entry = i + 1 == chunks.size() ? newest : first + perChunk;
        while (entry != first) {
            --entry;
            destroy(*entry);
        }
        freeHugeBlock(first);
    }
    chunks.clear();
}

template <class Entry>
std::size_t countEntries(const std::vector<Entry*>& chunks, const Entry* newest, std::size_t perChunk) {
    // Without a chunk, newest is null and back() has no element to return.
    if (chunks.empty()) {
        return 0;
    }
    return (chunks.size() - 1) * perChunk + static_cast<std::size_t>(newest - chunks.back());
}

} // namespace

void NodePool::release() {
    Storage& s = storage();
    std::vector<char*> blocks;
    blocks.swap(s.blocks);
    std::vector<ASMNode**> nodeChunks;
    nodeChunks.swap(s.nodeChunks);
    std::vector<Record*> recordChunks;
    recordChunks.swap(s.recordChunks);
    const Cursors last = cursors;
    // Detaching the lists and zeroing the cursors before destructors run sends a node carved by
    // one of them to a fresh block, not into memory about to be freed.
    cursors = Cursors{};
    destroyNewestFirst(nodeChunks, last.nodeNext, NODES_PER_CHUNK, [](ASMNode* node) { node->~ASMNode(); });
    destroyNewestFirst(recordChunks, last.recordNext, RECORDS_PER_CHUNK,
                       [](const Record& record) { record.destroy(record.object); });
    // The destroyed objects lay in these blocks, so they are freed only after both passes.
    for (char* block : blocks) {
        TAVIX_UNPOISON(block, BLOCK_SIZE);
        freeHugeBlock(block);
    }
    for (void* memory : s.largeAllocations) {
        ::operator delete(memory);
    }
    s.largeAllocations.clear();
}

std::size_t NodePool::size() {
    const Storage& s = storage();
    // Forgotten objects have no entry in a chunk, hence the separate count.
    return countEntries(s.nodeChunks, cursors.nodeNext, NODES_PER_CHUNK) +
           countEntries(s.recordChunks, cursors.recordNext, RECORDS_PER_CHUNK) + cursors.forgotten;
}

} // namespace tavix::assembler
