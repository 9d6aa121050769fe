#pragma once
// What the host knows of one data set of a DD entry: the DD statement, the
// catalog entry, and the attributes the program's DCB gave for this open.
#include <optional>
#include <string>

#include "host/dd/DdTable.h"
#include "host/store/CatalogEntry.h"
#include "host/vexa/RecordIo.h"

namespace tavix::host {

struct ResolvedDataSet {
    const DdDataSet* dd = nullptr;
    std::optional<CatalogEntry> entry;  // cataloged data sets once they exist
    bool toCreate = false;              // DISP=NEW, not created yet
    int type = 0;                       // VEXA_TYPE_*
    int flags = 0;                      // VEXA_FLAG_NO_LRECL ...
    std::string name;                   // data-set name (no member), host path, "SYSOUT" or "NULLFILE"
    std::string dsorg;                  // "PS", "PO", "DA", "IS", "ESDS", "KSDS", "RRDS"
    std::string recfm;
    int lrecl = 0;
    int blksize = 0;
    int keyLength = 0;
    int keyOffset = 0;
    std::string volser;
    std::string path;  // host file, or the folder of a PO data set; empty for SYSOUT and DUMMY

    RecordLayout format() const { return recordLayoutOf(recfm, lrecl, blksize); }
};

// 0, or VEXA_ERR_BAD_DESCRIPTOR (no such position), VEXA_ERR_NOT_CATALOGED,
// VEXA_ERR_BAD_REQUEST (a member of a data set that is not PO). Throws when
// the catalog cannot be read.
int resolveDataSet(lorn_dcbs* dcbs, int position, ResolvedDataSet& out);

// The catalog is read once per data set for an open: its queries and the open
// itself decide on the first reading (a define that came between them is not
// seen), until dropReadings ends the open. keepReading makes `entry` the reading
// of the data set at `position` (one the open has just cataloged).
void keepReading(lorn_dcbs* dcbs, int position, const CatalogEntry& entry);
void dropReadings(lorn_dcbs* dcbs);

// Who opens a data set: a DCB (any organisation but a VSAM cluster), an ACB
// (only a VSAM cluster), or a caller not yet known.
enum class Opener { Unknown, Dcb, Acb };

// `resolved` is what resolveDataSet gave for `dataSet`. 0 when `opener` may
// open it; otherwise the error, after a line naming the DD, the data set and
// why (not cataloged, a cluster to a DCB, not a cluster to an ACB):
// VEXA_ERR_NOT_CATALOGED, VEXA_ERR_BAD_REQUEST or `resolved` as it was.
int checkOpener(const lorn_dcbs* dcbs, int resolved, const ResolvedDataSet& dataSet, Opener opener);

// Written records must stay readable in the catalog's record format: the
// reason (naming both formats or lengths) when the DCB's disagrees, else "".
// Variable records are held to the catalog's longest.
std::string agreeWithCatalog(ResolvedDataSet& dataSet);

// The catalog entry a DISP=NEW data set gets (organisation, attributes and
// where its data lie); the reason when its attributes are refused.
std::string newCatalogEntry(const ResolvedDataSet& dataSet, CatalogEntry& entry);

// Organisation code of vexa_dcb_nvsm_info: 0x4000 PS, 0x0200 PO, 0x2000 DA, 0x8000 IS, 0 other.
int dsorgCode(const std::string& dsorg);

} // namespace tavix::host
