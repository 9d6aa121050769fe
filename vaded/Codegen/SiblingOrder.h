#pragma once
// The order in which the miner's documents hold the children of one element.
// A child appended last goes to the end. An ordered child goes right after
// the last child before it whose (line, column) key is smaller than its own,
// or to the end when there is none; so children that arrive in position
// order keep it, and a child without a location (key 0, 0) goes to the end.
#include <cstddef>
#include <cstdint>
#include <vector>

namespace tavix_vaded {

struct SiblingKey {
    uint32_t line = 0;
    uint32_t column = 0;
};

class SiblingOrder {
public:
    void appendLast(SiblingKey key, std::size_t item);
    void appendOrdered(SiblingKey key, std::size_t item);

    // The items, as given to the append calls, in document order.
    std::vector<std::size_t> items() const;

private:
    struct Child {
        SiblingKey key;
        std::size_t item;
    };
    std::vector<Child> children_;
};

} // namespace tavix_vaded
