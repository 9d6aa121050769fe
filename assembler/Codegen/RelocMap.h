#pragma once
// Relocation counts of a value: section name -> how often an address of that section
// enters the value (+1 / -1), iterated in ascending name order.
//
// A value names few sections (mostly none or one), so the counts are kept in a vector
// sorted by name rather than in a tree: no allocation per entry, and a lookup is a short
// search.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace tavix::assembler {

class RelocMap {
public:
    using value_type = std::pair<std::string, int32_t>;
    using iterator = std::vector<value_type>::iterator;
    using const_iterator = std::vector<value_type>::const_iterator;

    RelocMap() = default;
    // As a map built from the pairs: the first count of a repeated name is kept.
    RelocMap(std::initializer_list<value_type> counts)
    {
        for (const value_type& count : counts) {
            emplace(count.first, count.second);
        }
    }

    const_iterator begin() const { return entries.begin(); }
    const_iterator end() const { return entries.end(); }
    iterator begin() { return entries.begin(); }
    iterator end() { return entries.end(); }
    bool empty() const { return entries.empty(); }
    std::size_t size() const { return entries.size(); }
    void clear() { entries.clear(); }

    const_iterator find(std::string_view name) const
    {
        const auto at = position(name);
        return at != entries.end() && at->first == name ? const_iterator(at) : entries.end();
    }

    // The count of name; a name not present is added with the count 0.
    int32_t& operator[](std::string_view name)
    {
        return emplace(name, 0).first->second;
    }

    // Adds name with count unless present; the entry and whether it was added.
    std::pair<iterator, bool> emplace(std::string_view name, int32_t count)
    {
        const auto at = position(name);
        if (at != entries.end() && at->first == name) {
            return {at, false};
        }
        return {entries.emplace(at, std::string(name), count), true};
    }

    // The count of name; std::out_of_range when it is not present, as with a map.
    const int32_t& at(std::string_view name) const
    {
        const auto found = find(name);
        if (found == entries.end()) {
            throw std::out_of_range("RelocMap::at");
        }
        return found->second;
    }

    friend bool operator==(const RelocMap& left, const RelocMap& right) { return left.entries == right.entries; }

private:
    // The first entry whose name is not below name.
    iterator position(std::string_view name)
    {
        return std::lower_bound(entries.begin(), entries.end(), name,
                                [](const value_type& entry, std::string_view key) { return entry.first < key; });
    }
    const_iterator position(std::string_view name) const
    {
        return std::lower_bound(entries.begin(), entries.end(), name,
                                [](const value_type& entry, std::string_view key) { return entry.first < key; });
    }

    std::vector<value_type> entries; // sorted by name, names unique
};

} // namespace tavix::assembler
