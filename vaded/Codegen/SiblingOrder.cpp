/*
 * Places each child as it is appended, and hands back the item numbers in the order this gave.
 */
#include "vaded/Codegen/SiblingOrder.h"

namespace tavix_vaded {

void SiblingOrder::appendLast(SiblingKey key, std::size_t item)
{
    children_.push_back({key, item});
}

void SiblingOrder::appendOrdered(SiblingKey key, std::size_t item)
{
    for (std::size_t at = children_.size(); at > 0; --at) {
        if (children_[at - 1].key < key) {
            children_.insert(children_.begin() + static_cast<std::ptrdiff_t>(at), {key, item});
            return;
        }
    }
    children_.push_back({key, item});
}

std::vector<std::size_t> SiblingOrder::items() const
{
    std::vector<std::size_t> items;
    items.reserve(children_.size());
    for (const Child& child : children_) {
        items.push_back(child.item);
    }
    return items;
}

} // namespace tavix_vaded
