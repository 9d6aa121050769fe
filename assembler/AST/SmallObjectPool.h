#pragma once
// Storage for the many small objects the assembler makes and rarely frees: the elements
// of the syntax tree's lists and vectors, and the object records. Requests of up to
// MAX_SIZE bytes are served from huge blocks (HugeBlock.h) in 8-byte size classes and
// recycled through a free list per class; larger ones go to operator new. The blocks are
// kept for the process, so objects may outlive NodePool::release(). Sanitizer builds use
// operator new throughout, to keep every object checked.
#include <cstddef>
#include <new>

#include "assembler/AST/HugeBlock.h"

namespace tavix::assembler {

class SmallObjectPool {
public:
    static constexpr std::size_t MAX_SIZE = 128;
    static constexpr std::size_t ALIGNMENT = 8;

    SmallObjectPool() = delete;

    static void* allocate(std::size_t size) {
#ifndef TAVIX_POOL_ASAN
        if (size <= MAX_SIZE) {
            const std::size_t sizeClass = classOf(size);
            void*& head = freeLists[sizeClass];
            if (head != nullptr) {
                void* object = head;
                head = *static_cast<void**>(object);
                return object;
            }
            const std::size_t bytes = (sizeClass + 1) * ALIGNMENT;
            if (static_cast<std::size_t>(blockEnd - blockNext) >= bytes) {
                void* object = blockNext;
                blockNext += bytes;
                return object;
            }
            return carveFromNewBlock(bytes);
        }
#endif
        return ::operator new(size);
    }

    static void deallocate(void* object, [[maybe_unused]] std::size_t size) {
#ifndef TAVIX_POOL_ASAN
        if (size <= MAX_SIZE) {
            void*& head = freeLists[classOf(size)];
            *static_cast<void**>(object) = head;
            head = object;
            return;
        }
#endif
        ::operator delete(object); // unsized: clang does not declare sized deallocation by default
    }

private:
    static constexpr std::size_t CLASS_COUNT = MAX_SIZE / ALIGNMENT;

    static constexpr std::size_t classOf(std::size_t size) {
        return size == 0 ? 0 : (size - 1) / ALIGNMENT;
    }
    // An object of `bytes` bytes from a fresh block (the rest of a full block stays unused).
    static void* carveFromNewBlock(std::size_t bytes);

    static constinit inline void* freeLists[CLASS_COUNT] = {};
    // Free room of the newest block; the blocks live as long as the process.
    static constinit inline char* blockNext = nullptr;
    static constinit inline char* blockEnd = nullptr;
};

// A standard allocator over SmallObjectPool, for containers of small elements.
template <class T>
class PoolAllocator {
public:
    using value_type = T;

    PoolAllocator() = default;
    template <class U>
    PoolAllocator(const PoolAllocator<U>&) {}

    T* allocate(std::size_t count) {
        static_assert(alignof(T) <= SmallObjectPool::ALIGNMENT, "pool objects are 8-byte aligned");
        return static_cast<T*>(SmallObjectPool::allocate(count * sizeof(T)));
    }
    void deallocate(T* object, std::size_t count) { SmallObjectPool::deallocate(object, count * sizeof(T)); }

    friend bool operator==(const PoolAllocator&, const PoolAllocator&) { return true; }
};

} // namespace tavix::assembler
