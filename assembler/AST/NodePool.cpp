#include "assembler/AST/NodePool.h"

#include <cstdint>
#include <new>
#include <vector>

#if defined(__SANITIZE_ADDRESS__)
#define TAVIX_POOL_ASAN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define TAVIX_POOL_ASAN 1
#endif
#endif

#ifdef TAVIX_POOL_ASAN
#include <sanitizer/asan_interface.h>
#define TAVIX_POISON(p, n) ASAN_POISON_MEMORY_REGION((p), (n))
#define TAVIX_UNPOISON(p, n) ASAN_UNPOISON_MEMORY_REGION((p), (n))
#else
#define TAVIX_POISON(p, n) ((void)(p), (void)(n))
#define TAVIX_UNPOISON(p, n) ((void)(p), (void)(n))
#endif

namespace tavix {

namespace {

#ifdef TAVIX_POOL_ASAN
// Poisoned gap after every carved node, so that an overflow into the next one is reported.
constexpr std::size_t REDZONE = 16;
#else
constexpr std::size_t REDZONE = 0;
#endif

struct Record {
    void* object;
    void (*destroy)(void*);
};

// Destructor records are kept in fixed chunks (64 KiB each), oldest first.
constexpr std::size_t RECORDS_PER_CHUNK = 4096;

// Free room of the newest block and of the newest record chunk.
struct Cursors {
    std::uintptr_t blockNext = 0;
    std::uintptr_t blockEnd = 0;
    Record* recordNext = nullptr;
    Record* recordEnd = nullptr;
};
constinit Cursors cursors;

struct Storage {
    std::vector<char*> blocks;
    std::vector<Record*> chunks;
};

Storage& storage() {
    // Never destroyed: nodes stay valid until the process ends unless release() is called.
    static auto* instance = new Storage();
    return *instance;
}

// Makes a fresh block of blockSize bytes the current one (slow path, kept out of carve).
[[gnu::noinline]] std::uintptr_t startBlock(std::size_t blockSize) {
    char* block = static_cast<char*>(::operator new(blockSize));
    storage().blocks.push_back(block);
    TAVIX_POISON(block, blockSize);
    const auto start = reinterpret_cast<std::uintptr_t>(block);
    cursors.blockEnd = start + blockSize;
    return start;
}

// Makes a fresh record chunk the current one (slow path, kept out of record).
[[gnu::noinline]] void startChunk() {
    auto* chunk = static_cast<Record*>(::operator new(RECORDS_PER_CHUNK * sizeof(Record)));
    storage().chunks.push_back(chunk);
    cursors.recordNext = chunk;
    cursors.recordEnd = chunk + RECORDS_PER_CHUNK;
}

} // namespace

void* NodePool::carve(std::size_t size, std::size_t align) {
    static_assert(BLOCK_ALIGN <= __STDCPP_DEFAULT_NEW_ALIGNMENT__, "blocks come from plain operator new");
    std::uintptr_t start = (cursors.blockNext + (align - 1)) & ~static_cast<std::uintptr_t>(align - 1);
    if (start + size + REDZONE > cursors.blockEnd) {
        start = startBlock(BLOCK_SIZE);
    }
    cursors.blockNext = start + size + REDZONE;
    void* memory = reinterpret_cast<void*>(start);
    TAVIX_UNPOISON(memory, size);
    return memory;
}

void NodePool::record(void* object, Destroy destroy) {
    if (cursors.recordNext == cursors.recordEnd) {
        startChunk();
    }
    ::new (cursors.recordNext) Record{object, destroy};
    ++cursors.recordNext;
}

void NodePool::release() {
    Storage& s = storage();
    std::vector<char*> blocks;
    blocks.swap(s.blocks);
    std::vector<Record*> chunks;
    chunks.swap(s.chunks);
    Record* newest = cursors.recordNext;
    cursors = Cursors{};
    for (std::size_t i = chunks.size(); i-- > 0;) {
        Record* const first = chunks[i];
        Record* r = i + 1 == chunks.size() ? newest : first + RECORDS_PER_CHUNK;
        while (r != first) {
            --r;
            r->destroy(r->object);
        }
        ::operator delete(first);
    }
    for (char* block : blocks) {
        TAVIX_UNPOISON(block, BLOCK_SIZE);
        ::operator delete(block);
    }
}

std::size_t NodePool::size() {
    const std::vector<Record*>& chunks = storage().chunks;
    if (chunks.empty()) {
        return 0;
    }
    return (chunks.size() - 1) * RECORDS_PER_CHUNK + static_cast<std::size_t>(cursors.recordNext - chunks.back());
}

} // namespace tavix
