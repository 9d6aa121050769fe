#pragma once
// Cataloged data sets as a whole: the catalog row and the data under the root
// are made and removed together.
#include <string>

#include "host/store/CatalogEntry.h"

namespace tavix::host {

// True for the VSAM organisations (ESDS, KSDS, RRDS).
bool isVsamOrganisation(const std::string& dsorg);

// Checks the attributes of a new data set and completes them: the name in
// upper case, the volume serial and data path, a BLKSIZE when none is given
// (LRECL for unblocked records, half a track for blocked ones, 4096 as the
// control-interval size of VSAM). The reason of a refusal, empty when none.
std::string completeNewEntry(CatalogEntry& entry);

// Catalogs a completed entry and creates its empty data (a file for PS and DA,
// a folder for PO, an empty record store for IS and VSAM clusters). Data
// already at its path are never replaced: the define is refused. 0,
// VEXA_ERR_EXISTS (nothing changed), or VEXA_ERR_IO (nothing left behind; the
// reason, naming the file, in `failure` when given).
int defineDataSet(const CatalogEntry& entry, std::string* failure = nullptr);

// Uncatalogs dsname (validated, upper case) and removes its data. 0,
// VEXA_ERR_NOT_CATALOGED, or VEXA_ERR_IO (the entry is kept).
int deleteDataSet(const std::string& dsname);

// Removes data at `path` (a file, a folder, a record store with its journal
// files) and the temporaries that stopped writers left beside it; missing
// data are no error.
// False when the file system refused.
bool removeData(const std::string& path);

} // namespace tavix::host
