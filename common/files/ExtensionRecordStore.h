#pragma once
// Where the record of an unfinished extension (Extension.h) is kept: on the file itself,
// in its extended attribute user.tavix.extension; or, where the file's system keeps no
// user attributes, in a store its owner supplies (a cataloged data set's catalog entry,
// host/store/CatalogExtensionRecords.h), which must let every user who may write the file
// write its record and every user who may read it read it.
#include <string>

#include "common/files/ExtensionRecord.h"

namespace tavix {

// The extended attribute that holds the record of an unfinished extension.
inline constexpr const char* kExtensionAttribute = "user.tavix.extension";

class ExtensionRecordStore {
public:
    virtual ~ExtensionRecordStore() = default;

    // The record's text of the file open on `fd`: 0; ENODATA when it has none; ENOTSUP when
    // this store can keep none for it; else the errno of the failure.
    virtual int read(int fd, std::string& text) = 0;
    // Writes the record of the file open on `fd`: 0, or the errno of the failure.
    virtual int write(int fd, const std::string& text) = 0;
    // Removes it (none there is no failure): 0, or the errno of the failure.
    virtual int remove(int fd) = 0;
    // Removes it from a stop signal's handler, async-signal-safe: true when done. A store
    // that cannot leaves it to the next user of the file, the file cut back to its old
    // length (where its record has nothing left to undo).
    virtual bool removeAtStop(int /*fd*/) noexcept { return false; }
    // What the errno `error` of this store's failure means ("database is locked").
    virtual std::string failure(int error) const;
};

// The record on the file itself, in its extended attribute.
ExtensionRecordStore& attributeRecords();

// Where the record of the file open on `fd` is kept: its attribute, or `elsewhere` (when
// given) where the file's system keeps no user attributes.
ExtensionRecordStore& extensionRecordsOf(int fd, ExtensionRecordStore* elsewhere);

} // namespace tavix
