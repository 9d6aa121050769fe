#pragma once
// Keyed records of one data set (an indexed-sequential data set, a VSAM
// cluster): keys compared as unsigned bytes, each change kept as soon as the
// call returns. SQLite is the only implementation today.
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "common/files/FileIdentity.h"

namespace tavix::host {

struct StoredRecord {
    std::string key;
    std::string data;
};

// Where a scan starts and which way it goes: First ascending from the first
// record, Last descending from the last; From (key or after) and After
// ascending, UpTo (key or before) and Before descending.
enum class Seek { First, Last, From, After, UpTo, Before };

class RecordStore {
public:
    virtual ~RecordStore() = default;

    // Adds a record; false (nothing changed) when its key is stored already.
    virtual bool add(std::string_view key, std::string_view data) = 0;
    // Replaces the data of key; false when no record has it.
    virtual bool replace(std::string_view key, std::string_view data) = 0;
    // The record of key.
    virtual std::optional<StoredRecord> find(std::string_view key) = 0;
    // Up to `limit` records in scan order into out[0], out[1] ... (out grows
    // when too short; elements after those filled are left as they were, their
    // storage reused by later scans). The number of records given.
    virtual int scan(Seek seek, std::string_view key, int limit, std::vector<StoredRecord>& out) = 0;
    // The first record a scan gives.
    std::optional<StoredRecord> first(Seek seek, std::string_view key = {});
    // The first record whose key is key or after it.
    std::optional<StoredRecord> findFrom(std::string_view key) { return first(Seek::From, key); }
    // The first record whose key comes after key.
    std::optional<StoredRecord> next(std::string_view key) { return first(Seek::After, key); }
    // Erases the record of key; false when none has it.
    virtual bool erase(std::string_view key) = 0;
    // Replaces every record by `records` (keys distinct) at once.
    virtual void replaceAll(const std::vector<StoredRecord>& records) = 0;
    virtual long count() = 0;
    // The reads of a store see the records of one moment, a snapshot, until a
    // store of the process changes records or a few milliseconds pass. The
    // snapshot's number while records read since are still current, else 0.
    virtual unsigned long snapshot() = 0;
    // Ends the snapshot: the next read sees every change committed before
    // (once the caller holds the output lock, say).
    virtual void freshReads() = 0;
};

// The store in the database file `path`; with `proved`, only when the name leads to that
// file (SqliteFile.h). Throws std::runtime_error naming the file when it cannot be opened or
// used, is missing or is empty.
std::unique_ptr<RecordStore> openSqliteRecordStore(const std::string& path,
                                                   const std::optional<FileKey>& proved = std::nullopt);
// Creates an empty store at `path`, whole or not at all, marked as the data at
// `markedAs` when given (DataSetMark.h) before it is found there; false when a
// file is there already (left as it is). Throws std::runtime_error naming the file.
bool createSqliteRecordStore(const std::string& path, const std::string& markedAs = "");

} // namespace tavix::host
