#pragma once
// Keyed records of one data set (an indexed-sequential data set, a key-
// sequenced cluster): keys compared as unsigned bytes, each change kept as
// soon as the call returns. SQLite is the only implementation today.
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tavix::host {

struct StoredRecord {
    std::string key;
    std::string data;
};

class RecordStore {
public:
    virtual ~RecordStore() = default;

    // Adds a record; false (nothing changed) when its key is stored already.
    virtual bool add(std::string_view key, std::string_view data) = 0;
    // Replaces the data of key; false when no record has it.
    virtual bool replace(std::string_view key, std::string_view data) = 0;
    // The record of key.
    virtual std::optional<StoredRecord> find(std::string_view key) = 0;
    // The first record whose key is key or after it.
    virtual std::optional<StoredRecord> findFrom(std::string_view key) = 0;
    // The first record whose key comes after key.
    virtual std::optional<StoredRecord> next(std::string_view key) = 0;
    // Erases the record of key; false when none has it.
    virtual bool erase(std::string_view key) = 0;
    // Replaces every record by `records` (keys distinct) at once.
    virtual void replaceAll(const std::vector<StoredRecord>& records) = 0;
    virtual long count() = 0;
};

// The store in the database file `path`, created when missing. Throws
// std::runtime_error naming the file when it cannot be opened or used.
std::unique_ptr<RecordStore> openSqliteRecordStore(const std::string& path);
// Removes the store's files; false when the file system refused.
bool removeSqliteRecordStore(const std::string& path);

} // namespace tavix::host
