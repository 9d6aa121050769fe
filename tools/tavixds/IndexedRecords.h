#pragma once
// The records of an indexed data set, kept in its record store: loaded as a
// whole, each under the KEYLEN bytes at KEYOFF of the record as stored (a V
// record with its descriptor word), and read in key order.
#include <functional>
#include <map>
#include <string>
#include <string_view>

#include "DataSetTarget.h"

namespace tavix::ds {

class IndexedLoad {
public:
    explicit IndexedLoad(const DataSetTarget& target) : target_(target) {}
    // A record as stored; `where` names it in messages (file and line).
    // ToolError when its key does not fit or is taken.
    void add(std::string_view record, const std::string& where);
    // Replaces the data set's records by those added.
    void commit();

private:
    const DataSetTarget& target_;
    std::map<std::string, std::string> records_;  // by key
};

// Calls onRecord with each record's data in key order (a V record without
// its descriptor word).
void forEachIndexedRecord(const DataSetTarget& target, const std::function<void(std::string_view)>& onRecord);

} // namespace tavix::ds
