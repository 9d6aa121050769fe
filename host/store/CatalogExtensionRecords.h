#pragma once
// The record of an unfinished extension of a cataloged data set's file kept in its catalog
// entry (CatalogStore::extensionRecord), for file systems that keep no user extended
// attributes (ramfs, vfat, NFSv3): the data-set layer writes everything under the root, and
// the root's writers are the catalog's.
#include <memory>
#include <string>

#include "common/files/ExtensionRecordStore.h"
#include "host/store/CatalogStore.h"

namespace tavix::host {

// The records of dsname's file (no member), in the catalog of the data-set root `root`
// gives, opened on first use and kept open while they are (an extension may outlive the
// process's own catalog, ending at exit); none for an empty dsname (a file that is no
// cataloged data set's).
std::shared_ptr<ExtensionRecordStore> catalogExtensionRecords(std::string dsname, std::string (*root)());

} // namespace tavix::host
