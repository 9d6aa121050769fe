#include "IndexedRecords.h"

#include <vector>

#include "ToolError.h"
#include "host/store/RecordStore.h"

namespace tavix::ds {

void IndexedLoad::add(std::string_view record, const std::string& where) {
    const auto offset = static_cast<std::size_t>(target_.entry.keyOffset);
    const auto length = static_cast<std::size_t>(target_.entry.keyLength);
    if (record.size() < offset + length)
        throw ToolError(where + ": the record ends before its key (KEYOFF " + std::to_string(offset) + ", KEYLEN " +
                        std::to_string(length) + ")");
    std::string key(record.substr(offset, length));
    if (!records_.emplace(key, std::string(record)).second)
        throw ToolError(where + ": the key of the record is the key of an earlier one");
}

void IndexedLoad::commit() {
    std::vector<host::StoredRecord> records;
    records.reserve(records_.size());
    for (auto& [key, data] : records_) records.push_back({key, std::move(data)});
    host::openSqliteRecordStore(target_.path)->replaceAll(records);
}

void forEachIndexedRecord(const DataSetTarget& target, const std::function<void(std::string_view)>& onRecord) {
    const std::unique_ptr<host::RecordStore> store = host::openSqliteRecordStore(target.path);
    const std::size_t skip = target.layout.kind == host::RecordKind::Variable ? host::kRdwLength : 0;
    for (auto record = store->findFrom(""); record; record = store->next(record->key))
        onRecord(std::string_view(record->data).substr(std::min(skip, record->data.size())));
}

} // namespace tavix::ds
