#pragma once
// A map for short-lived tables that mostly hold a handful of entries: the entries sit in a
// vector in the order they were added, found by a short search; a table that grows past
// a few entries gets a hash index as well. clear() keeps the storage for the next use.
// Adding an entry may move the others: references to values last until the next add.
#include <cstddef>
#include <unordered_map>
#include <utility>
#include <vector>

namespace tavix::assembler {

template <class Key, class Value, class Hash>
class FlatMap {
public:
    // The value of key; null when absent.
    Value* find(const Key& key)
    {
        if (!index.empty()) {
            const auto found = index.find(key);
            return found != index.end() ? &entries[found->second].second : nullptr;
        }
        for (auto& entry : entries) {
            if (entry.first == key) {
                return &entry.second;
            }
        }
        return nullptr;
    }

    // The value of key, added value-initialised when absent.
    Value& operator[](const Key& key)
    {
        if (Value* value = find(key)) {
            return *value;
        }
        entries.emplace_back(key, Value{});
        if (!index.empty() || entries.size() > searchLimit) {
            if (index.empty()) {
                for (std::size_t i = 0; i + 1 < entries.size(); ++i) {
                    index.emplace(entries[i].first, i);
                }
            }
            index.emplace(key, entries.size() - 1);
        }
        return entries.back().second;
    }

    void clear()
    {
        entries.clear();
        if (!index.empty()) {
            index.clear();
        }
    }

private:
    // Beyond this many entries a search costs more than hashing.
    static constexpr std::size_t searchLimit = 16;

    std::vector<std::pair<Key, Value>> entries;
    std::unordered_map<Key, std::size_t, Hash> index; // empty while entries are few
};

} // namespace tavix::assembler
