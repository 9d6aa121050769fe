/*
 * Loads records into a record store under keys worked out here, and reads them back in batches.
 * add gathers the records in memory, sorted by key and refused on a duplicate; the store changes
 * only when commit replaces its records in one call. Depending on the data set organization, a key
 * is a part of the record, a running number or a running byte address.
 */
#include "StoreRecords.h"

#include <algorithm>
#include <cstdint>
#include <vector>

#include "ToolError.h"
#include "host/DataSetRoot.h"
#include "host/store/NumberKey.h"
#include "host/store/RecordStore.h"

namespace tavix::ds {

namespace {
// Relative byte addresses are 4-byte ints of the programs.
constexpr std::uint64_t kLargestAddress = INT32_MAX;
// Records read from the store at a time.
constexpr int kBatch = 1024;
} // namespace

std::string StoreLoad::keyOf(std::string_view record, const std::string& where) {
    const std::string& dsorg = target_.entry.dsorg;
    if (dsorg == "IS" || dsorg == "KSDS") {
        const auto offset = static_cast<std::size_t>(target_.entry.keyOffset);
        const auto length = static_cast<std::size_t>(target_.entry.keyLength);
        if (record.size() < offset + length)
            throw ToolError(where + ": the record ends before its key (KEYOFF " + std::to_string(offset) +
                            ", KEYLEN " + std::to_string(length) + ")");
        return std::string(record.substr(offset, length));
    }
    if (record.empty()) throw ToolError(where + ": an empty record (a cluster's records hold 1 byte or more)");
    if (dsorg == "RRDS") return host::numberKey(++next_);
    // The key is where this record starts, and next_ moves to where the following one will:
    // records of 80 and 50 bytes get 0 and 80, leaving 130. An empty record would not move next_
    // and its successor would get the same key, hence the refusal above.
    const std::uint64_t address = next_;
    next_ += record.size();
    if (next_ > kLargestAddress) throw ToolError(where + ": past the largest relative byte address");
    return host::numberKey(address);
}

void StoreLoad::add(std::string_view record, const std::string& where) {
    if (!records_.emplace(keyOf(record, where), std::string(record)).second)
        throw ToolError(where + ": the key of the record is the key of an earlier one");
}

void StoreLoad::commit() {
    std::vector<host::StoredRecord> records;
    records.reserve(records_.size());
    // Moving the data spares a second copy of each record but leaves the map's values spent, so a
    // load is committed once.
    for (auto& [key, data] : records_) records.push_back({key, std::move(data)});
    host::openSqliteRecordStore(target_.path, host::provedDataSetFile(target_.path, "record store"))->replaceAll(records);
}

void forEachStoreRecord(const DataSetTarget& target,
                        const std::function<void(std::string_view, long)>& onRecord) {
    const std::unique_ptr<host::RecordStore> store = host::openSqliteRecordStore(target.path, host::provedDataSetFile(target.path, "record store"));
    const bool indexedV = !target.cluster && target.layout.kind == host::RecordKind::Variable;
    const std::size_t skip = indexedV ? host::kRdwLength : 0;
    const bool numbered = target.entry.dsorg == "RRDS";
    std::vector<host::StoredRecord> batch;
    long count = 0;
    for (int n = store->scan(host::Seek::First, {}, kBatch, batch); n > 0;) {
        for (int i = 0; i < n; ++i) {
            const host::StoredRecord& record = batch[static_cast<std::size_t>(i)];
            ++count;
            // substr throws when its start lies past the end; with min, a stored record shorter
            // than the descriptor word gives empty data instead.
            onRecord(std::string_view(record.data).substr(std::min(skip, record.data.size())),
                     numbered ? static_cast<long>(host::keyNumber(record.key)) : count);
        }
        // A batch that is not full is the last: 2500 records take scans of 1024, 1024 and 452.
        // After exactly 2048, a third scan returns 0 and ends the loop.
        if (n < kBatch) break;
        // Copied because the next scan refills the batch that holds this key.
        const std::string last = batch[static_cast<std::size_t>(n - 1)].key;
        n = store->scan(host::Seek::After, last, kBatch, batch);
    }
}

} // namespace tavix::ds
