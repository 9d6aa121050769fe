#pragma once
// Memory the miner keeps for reuse. A parse makes and frees the same few
// kinds of small object line after line (tree nodes, term lists, token
// texts): a freed one is kept for the next one instead of going back to the
// heap. Builds with the address sanitizer keep nothing, so that it still
// sees each object's lifetime.
#include <cstddef>
#include <vector>

#if defined(__SANITIZE_ADDRESS__)
#define TAVIX_VADED_KEEP_NOTHING 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define TAVIX_VADED_KEEP_NOTHING 1
#endif
#endif

namespace tavix_vaded {

// Blocks for tree nodes, by size. `size` is the size the block was taken with.
void* takeNodeMemory(std::size_t size);
void giveNodeMemory(void* block, std::size_t size);

// Objects of type T (a container: empty once cleared) kept for reuse with
// the room they grew to; up to Limit of them.
template <typename T>
class Recycled {
public:
    // An empty object.
    static T* make()
    {
        std::vector<T*>& kept = pool().objects;
        if (kept.empty()) {
            return new T();
        }
        T* object = kept.back();
        kept.pop_back();
        return object;
    }

    // Frees the object (null: nothing).
    static void give(T* object)
    {
        if (object == nullptr) {
            return;
        }
#if !defined(TAVIX_VADED_KEEP_NOTHING)
        std::vector<T*>& kept = pool().objects;
        if (kept.size() < Limit) {
            object->clear();
            kept.push_back(object);
            return;
        }
#endif
        delete object;
    }

private:
    static constexpr std::size_t Limit = 4096;
    struct Pool {
        ~Pool()
        {
            for (T* object : objects) {
                delete object;
            }
        }
        std::vector<T*> objects;
    };
    static Pool& pool()
    {
        thread_local Pool kept;
        return kept;
    }
};

} // namespace tavix_vaded
