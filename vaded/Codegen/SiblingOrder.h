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

constexpr bool operator<(SiblingKey a, SiblingKey b)
{
    return a.line < b.line || (a.line == b.line && a.column < b.column);
}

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

// Whether children keep the order they arrive in, without placing them: so
// they do when each ordered child's key is greater than the key of the child
// before it.
class ArrivalOrder {
public:
    void appendLast(SiblingKey key)
    {
        last_ = key;
        any_ = true;
    }
    void appendOrdered(SiblingKey key)
    {
        kept_ = kept_ && (!any_ || last_ < key);
        appendLast(key);
    }
    bool kept() const { return kept_; }

private:
    SiblingKey last_;
    bool any_ = false;
    bool kept_ = true;
};

} // namespace tavix_vaded
