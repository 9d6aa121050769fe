#pragma once
// An indexed-sequential data set: records kept by key (KEYLEN bytes) in a
// record store, written as each request comes, read by key or in key order.
#include <memory>
#include <string>

#include "host/store/RecordStore.h"
#include "host/vexa/DataFile.h"
#include "host/vexa/OpenDataSet.h"
#include "host/vexa/RecordIo.h"

namespace tavix::host {

class IndexedDataSet : public OpenDataSet {
public:
    IndexedDataSet(std::string path, RecordLayout format, int keyLength, FileAccess access);
    // Opens the store; Replace empties it. 0, or VEXA_ERR_IO (reported as a
    // run-time message) when the store fails.
    int start();

    // With VEXA_FLAG_KEYED and a key: the record of the key; else the next in
    // key order. Either way the position is then after the record read.
    int read(const void* key, int keyLength, void* area, int* length, int flags) override;
    // Adds a record under key: VEXA_ERR_DUPLICATE when the key is taken.
    int write(const void* key, int keyLength, const void* data, int length, int flags) override;
    int rewrite(const void* key, int keyLength, const void* data, int length, int flags) override;
    // key may be shorter than KEYLEN (a generic key).
    int startAt(const void* key, int keyLength, int flags) override;
    int erase(const void* key, int keyLength, int flags) override;
    int close() override { return 0; }

private:
    // The key argument as bytes; false when it is not KEYLEN bytes.
    bool fullKey(const void* key, int keyLength, std::string& out) const;
    // The record bytes of a write: their number or a VEXA_ERR_ code.
    int recordLength(const void* data, int length) const;
    // Adds the record under key, or with `replace` replaces the record of key.
    int store(const void* key, int keyLength, const void* data, int length, bool replace);

    std::string path_;
    RecordLayout format_;
    int keyLength_;
    FileAccess access_;
    std::unique_ptr<RecordStore> store_;
    std::string position_;   // the key the next sequential read starts from
    bool positionTaken_ = false;  // the record of position_ was read: start after it
};

} // namespace tavix::host
