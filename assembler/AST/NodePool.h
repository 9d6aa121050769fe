#pragma once
// Process-wide owner of the syntax-tree nodes and their containers.
//
// Nodes are made with newNode<T>(...) and live until NodePool::release(); node
// destructors release nothing they point to, since the pool owns every node.
#include <cstddef>
#include <memory>
#include <utility>
#include <vector>

namespace tavix {

class NodePool {
public:
    NodePool() = delete;

    // Takes ownership of an object made with new and returns it.
    template <class T>
    static T* adopt(T* object) {
        Owner owner(object, [](void* p) { delete static_cast<T*>(p); });
        owners().push_back(std::move(owner));
        return object;
    }

    // Harness-only (tests, benchmarks, fuzzers): frees every pooled object, newest first.
    static void release();

    // Number of objects the pool holds.
    static std::size_t size();

private:
    using Owner = std::unique_ptr<void, void (*)(void*)>;
    static std::vector<Owner>& owners();
};

// Allocates a node (or a node container) owned by the pool.
template <class T, class... A>
T* newNode(A&&... a) {
    return NodePool::adopt(new T(std::forward<A>(a)...));
}

} // namespace tavix
