#pragma once
// The records of a data set kept in a record store (an indexed data set, a
// VSAM cluster): loaded as a whole and read in store order. An indexed or
// key-sequenced record is kept under the KEYLEN bytes at KEYOFF of the record
// as stored (an indexed V record with its descriptor word); an entry-sequenced
// one under its relative byte address, a relative-record one under its number
// (from 1).
#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <string_view>

#include "DataSetTarget.h"

namespace tavix::ds {

class StoreLoad {
public:
    explicit StoreLoad(const DataSetTarget& target) : target_(target) {}
    // A record as stored; `where` names it in messages (file and line).
    // ToolError when it has no key or its key is taken.
    void add(std::string_view record, const std::string& where);
    // Replaces the data set's records by those added.
    void commit();

private:
    std::string keyOf(std::string_view record, const std::string& where);

    const DataSetTarget& target_;
    std::map<std::string, std::string> records_;  // by key
    std::uint64_t next_ = 0;  // the next relative byte address or record number
};

// Calls onRecord with each record's data in store order (an indexed V record
// without its descriptor word) and its number: a relative record's own, else
// 1, 2 ... in that order.
void forEachStoreRecord(const DataSetTarget& target,
                        const std::function<void(std::string_view, long)>& onRecord);

} // namespace tavix::ds
