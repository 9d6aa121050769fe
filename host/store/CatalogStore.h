#pragma once
// The storage behind the catalog. SQLite is the only implementation today; a
// server database can take its place without touching the callers.
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "host/store/CatalogEntry.h"

namespace tavix::host {

// Whether a read of an entry holds its numbers to their bounds or leaves them unread.
enum class EntryNumbers { Bounded, Unread };

class CatalogStore {
public:
    virtual ~CatalogStore() = default;

    // The entry of dsname (validated, upper case), if cataloged. Its numbers are held to
    // kEntryNumbers: a row outside them is refused (std::runtime_error naming the entry and the
    // field), unless they are left unread (0), for a delete, which uses only where the data lie.
    virtual std::optional<CatalogEntry> find(const std::string& dsname,
                                             EntryNumbers numbers = EntryNumbers::Bounded) = 0;
    // Adds entry; false (nothing changed) when the name is cataloged already.
    virtual bool add(const CatalogEntry& entry) = 0;
    // Replaces the attributes of a cataloged entry; false when it is not.
    virtual bool update(const CatalogEntry& entry) = 0;
    // Removes the entry; false when it was not cataloged. Data are not touched.
    virtual bool remove(const std::string& dsname) = 0;
    // Entries whose names match pattern (empty: all; "*" matches one qualifier part, "**" any
    // number of qualifiers), in name order, their numbers held to kEntryNumbers.
    virtual std::vector<CatalogEntry> list(const std::string& pattern) = 0;

    // The record of an unfinished extension of dsname's data (common/files/Extension.h),
    // kept beside its entry where the file system keeps no extended attributes, and going
    // with it. It belongs to the file numbered `inode`: none for another file (one that
    // took the data's place since).
    virtual std::optional<std::string> extensionRecord(const std::string& dsname, unsigned long long inode) = 0;
    // Keeps `record` as that of the file numbered `inode`; false when dsname is not cataloged.
    virtual bool keepExtensionRecord(const std::string& dsname, unsigned long long inode,
                                     const std::string& record) = 0;
    // Removes dsname's record, if any.
    virtual void dropExtensionRecord(const std::string& dsname) = 0;
};

// The catalog of the data-set root `root` (catalog.db, WAL), created whole
// when missing. Throws std::runtime_error naming the file when it cannot be
// opened or made, or is empty.
std::unique_ptr<CatalogStore> openSqliteCatalog(const std::string& root);

} // namespace tavix::host
