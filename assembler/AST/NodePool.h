#pragma once
// Process-wide owner of the syntax-tree nodes and their containers.
//
// Nodes are made with newNode<T>(...) and live until NodePool::release(); node
// destructors release nothing they point to, since the pool owns every node.
// newNode carves nodes from huge blocks (HugeBlock.h); an oversize or over-aligned node
// gets its own allocation. The pool remembers every object to destroy it: a syntax-tree
// node by its address alone (its destructor is virtual), any other object with its
// destructor; an object whose destructor frees nothing (poolMayForget) is only counted.
// The node containers keep their elements in the pool too (NodeAllocator).
#include <cstddef>
#include <cstdint>
#include <memory>
#include <new>
#include <type_traits>
#include <utility>
#include <vector>

#include "assembler/AST/ASMNode.h"
#include "assembler/AST/HugeBlock.h"

namespace tavix::assembler {

// Whether release() may skip T's destructor because it frees nothing: true for trivially
// destructible types, and declared true by the node classes whose members are only plain
// values and pointers to pooled objects (a class that gains a member owning memory must
// drop its declaration).
template <class T>
inline constexpr bool poolMayForget = std::is_trivially_destructible_v<T>;

// Whether release() may skip this one object's destructor, decided when it is made: for
// classes whose objects own memory only sometimes (a token's text outside its inline room).
template <class T>
bool poolMayForgetObject(const T&) {
    return false;
}

class NodePool {
public:
    // Bytes of a block; blocks are aligned to their size.
    static constexpr std::size_t BLOCK_SIZE = HUGE_BLOCK_SIZE;

    NodePool() = delete;

    // Takes ownership of an object made with new and returns it.
    template <class T>
    static T* adopt(T* object) {
        record(object, [](void* p) { delete static_cast<T*>(p); });
        return object;
    }

    // Harness-only (tests, benchmarks, fuzzers): frees every pooled object, newest first
    // (the syntax-tree nodes, then the other objects).
    static void release();

    // Number of objects the pool holds.
    static std::size_t size();

    // Makes release() destroy a pooled node that poolMayForgetObject let it forget and
    // that has come to own memory since.
    static void rememberForgottenNode(ASMNode* node) {
        --cursors.forgotten;
        recordNode(node);
    }

    using Destroy = void (*)(void*);
    // How release() destroys an object that is no syntax-tree node.
    struct Record {
        void* object;
        Destroy destroy;
    };

private:
    template <class T, class... A>
    friend T* newNode(A&&... a);
    template <class T>
    friend class NodeAllocator;

    static constexpr std::size_t BLOCK_ALIGN = alignof(std::max_align_t);
    static constexpr std::size_t MAX_CARVED_SIZE = 16 * 1024;
#ifdef TAVIX_POOL_ASAN
    // Sanitizer builds carve out of line, with a poisoned gap after every node.
    static constexpr bool CARVE_INLINE = false;
#else
    static constexpr bool CARVE_INLINE = true;
#endif

    // Records and node addresses are kept in chunks of one block each, oldest first.
    static constexpr std::size_t RECORDS_PER_CHUNK = BLOCK_SIZE / sizeof(Record);
    static constexpr std::size_t NODES_PER_CHUNK = BLOCK_SIZE / sizeof(ASMNode*);
    // Free room of the newest block, record chunk and node chunk, and the number of
    // objects not remembered; all zero (none) at start.
    struct Cursors {
        std::uintptr_t blockNext;
        std::uintptr_t blockEnd;
        Record* recordNext;
        Record* recordEnd;
        ASMNode** nodeNext;
        ASMNode** nodeEnd;
        std::size_t forgotten;
    };
    static constinit inline Cursors cursors{};

    // Makes a T in the current block, or on its own when it is oversize or over-aligned.
    template <class T, class... A>
    static T* make(A&&... a) {
        if constexpr (sizeof(T) > MAX_CARVED_SIZE || alignof(T) > BLOCK_ALIGN) {
            return adopt(new T(std::forward<A>(a)...));
        } else {
            void* memory = carve(sizeof(T), alignof(T));
            T* object = ::new (memory) T(std::forward<A>(a)...);
            if constexpr (poolMayForget<T>) {
                ++cursors.forgotten;
            } else if (poolMayForgetObject(*object)) {
                ++cursors.forgotten;
            } else if constexpr (std::is_base_of_v<ASMNode, T>) {
                recordNode(object);
            } else {
                record(object, [](void* p) { static_cast<T*>(p)->~T(); });
            }
            return object;
        }
    }

    // Room for size bytes aligned to align (at most BLOCK_ALIGN) in the current block.
    static void* carve(std::size_t size, std::size_t align) {
        const std::uintptr_t start = (cursors.blockNext + (align - 1)) & ~static_cast<std::uintptr_t>(align - 1);
        if (!CARVE_INLINE || start + size > cursors.blockEnd) {
            return carveOutOfLine(size, align);
        }
        cursors.blockNext = start + size;
        return reinterpret_cast<void*>(start);
    }
    // carve's slow path: a fresh block, and the poisoning of sanitizer builds.
    static void* carveOutOfLine(std::size_t size, std::size_t align);
    // Room for more than MAX_CARVED_SIZE bytes: an allocation of its own, freed by release().
    static void* allocateLarge(std::size_t size);

    // Registers object's destructor, run by release().
    static void record(void* object, Destroy destroy) {
        if (cursors.recordNext == cursors.recordEnd) {
            startRecordChunk();
        }
        *cursors.recordNext++ = Record{object, destroy};
    }
    // Makes a fresh record chunk the current one.
    static void startRecordChunk();

    // Registers a syntax-tree node, destroyed by release() through its virtual destructor.
    static void recordNode(ASMNode* node) {
        if (cursors.nodeNext == cursors.nodeEnd) {
            startNodeChunk();
        }
        *cursors.nodeNext++ = node;
    }
    static void startNodeChunk();
};

// A standard allocator that takes the elements of a node container from the pool: they
// live as long as the pool (until release), and giving them back frees nothing, so a
// container that uses it frees nothing when destroyed.
template <class T>
class NodeAllocator {
public:
    using value_type = T;

    NodeAllocator() = default;
    template <class U>
    NodeAllocator(const NodeAllocator<U>&) {}

    T* allocate(std::size_t count) {
        static_assert(alignof(T) <= NodePool::BLOCK_ALIGN);
        const std::size_t bytes = count * sizeof(T);
        if (bytes > NodePool::MAX_CARVED_SIZE) {
            return static_cast<T*>(NodePool::allocateLarge(bytes));
        }
        return static_cast<T*>(NodePool::carve(bytes, alignof(T)));
    }
    void deallocate(T*, std::size_t) {}

    friend bool operator==(const NodeAllocator&, const NodeAllocator&) { return true; }
};

// Allocates a node (or a node container) owned by the pool.
template <class T, class... A>
T* newNode(A&&... a) {
    return NodePool::make<T>(std::forward<A>(a)...);
}

} // namespace tavix::assembler
