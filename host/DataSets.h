#pragma once
// Cataloged data sets as a whole: the catalog row and the data under the root
// are made and removed together.
#include <optional>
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

// The absolute path of the data a new data set of dsname (validated, upper
// case) gets: its own data path under the root.
std::string ownDataPath(const std::string& dsname);

// Catalogs a completed entry and creates its empty data (a file for PS and DA,
// a folder for PO, an empty record store for IS and VSAM clusters): the data are
// made aside (DataAside.h), the entry committed, then the data put in place, so
// that one that fails or is stopped leaves both or neither as the next user of the
// name sees it. Data already at its path are never replaced: the define is
// refused. Defines and deletes of one name take turns (another's is waited for,
// briefly), and each first settles what an earlier one left. 0 means the entry and
// its data both exist. 0, VEXA_ERR_EXISTS (nothing changed), VEXA_ERR_LOCKED
// (another define or delete of the name held on; nothing changed) or VEXA_ERR_IO;
// the reason of VEXA_ERR_LOCKED and VEXA_ERR_IO, naming the file, in `failure`
// when given.
int defineDataSet(const CatalogEntry& entry, std::string* failure = nullptr);

// Uncatalogs dsname (validated, upper case) and removes its data: the data are put
// aside, the entry's removal committed, then the data removed. A name not
// cataloged whose own data path under the root holds data (left by an uncatalog)
// has those removed: 0, their path in `leftover` when given. 0,
// VEXA_ERR_NOT_CATALOGED (nothing there), VEXA_ERR_LOCKED or VEXA_ERR_IO (the
// entry and its data kept, unless the reason says the removal was committed); the
// reason of the last two, with its cause, in `failure`. With `leftAlone`, an entry whose data
// lie outside the root (dataLieUnderRoot) is only uncataloged, nothing outside touched: 0, its
// data path in `leftAlone`; without, it is refused as dataSetPath refuses it.
int deleteDataSet(const std::string& dsname, std::string* failure = nullptr, std::string* leftover = nullptr,
                  std::string* leftAlone = nullptr);

// Settles what a define or delete of dsname that was stopped left (its data aside
// put in place, or removed, as its catalog entry says), waiting briefly for one
// that runs: for a user that finds an entry without its data. The reason when
// something is kept or the name's lock not taken, else empty.
std::string settleDataSet(const std::string& dsname);

// The catalog entry of dsname (validated, upper case), once what a stopped define or
// delete left is settled when its data are missing, or, not cataloged, something lies
// aside of its own data path. Throws when the catalog cannot be read.
std::optional<CatalogEntry> findDataSet(const std::string& dsname);

// Settles what stopped defines and deletes left aside of every name on the root's
// volume, cataloged or not (DataAside.h); what is kept is said.
void settleEveryName();

// DISP=NEW of a name the catalog holds, the usual re-run of a job, at the
// OPEN or the allocation of DD `ddname`: says so, with what a re-run does
// instead, and gives VEXA_ERR_EXISTS.
int catalogedAlready(const std::string& ddname, const std::string& dsname);

// Removes data at `path` (a file, a folder, a record store with its journal
// files) and the temporaries that stopped writers left beside it; missing
// data are no error.
// False when the file system refused.
bool removeData(const std::string& path);
// The same: 0, or the errno of the refusal.
int removeDataError(const std::string& path);

} // namespace tavix::host
