#pragma once
// Process-wide owner of the syntax-tree nodes and their containers.
//
// Nodes are made with newNode<T>(...) and live until NodePool::release(); node
// destructors release nothing they point to, since the pool owns every node.
// newNode carves nodes from large blocks; an oversize or over-aligned node gets
// its own allocation.
#include <cstddef>
#include <memory>
#include <new>
#include <utility>
#include <vector>

namespace tavix {

class NodePool {
public:
    NodePool() = delete;

    // Takes ownership of an object made with new and returns it.
    template <class T>
    static T* adopt(T* object) {
        record(object, [](void* p) { delete static_cast<T*>(p); });
        return object;
    }

    // Harness-only (tests, benchmarks, fuzzers): frees every pooled object, newest first.
    static void release();

    // Number of objects the pool holds.
    static std::size_t size();

private:
    template <class T, class... A>
    friend T* newNode(A&&... a);

    using Destroy = void (*)(void*);

    // Bytes a block holds (a little under 256 KiB, leaving room for the allocator's header).
    static constexpr std::size_t BLOCK_SIZE = 256 * 1024 - 64;
    static constexpr std::size_t BLOCK_ALIGN = alignof(std::max_align_t);
    static constexpr std::size_t MAX_CARVED_SIZE = BLOCK_SIZE / 16;

    // Makes a T in the current block, or on its own when it is oversize or over-aligned.
    template <class T, class... A>
    static T* make(A&&... a) {
        if constexpr (sizeof(T) > MAX_CARVED_SIZE || alignof(T) > BLOCK_ALIGN) {
            return adopt(new T(std::forward<A>(a)...));
        } else {
            void* memory = carve(sizeof(T), alignof(T));
            T* object = ::new (memory) T(std::forward<A>(a)...);
            record(object, [](void* p) { static_cast<T*>(p)->~T(); });
            return object;
        }
    }

    // Room for size bytes aligned to align (at most BLOCK_ALIGN) in the current block.
    static void* carve(std::size_t size, std::size_t align);
    // Registers object's destructor, run by release().
    static void record(void* object, Destroy destroy);
};

// Allocates a node (or a node container) owned by the pool.
template <class T, class... A>
T* newNode(A&&... a) {
    return NodePool::make<T>(std::forward<A>(a)...);
}

} // namespace tavix
