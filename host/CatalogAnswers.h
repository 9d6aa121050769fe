#pragma once
// What the catalog calls (kelp, gild, vtoc, quil) share: names looked up in the
// catalog, entries as the callers' records, data found on a volume.
#include <optional>
#include <string>

#include "host/KelpEntry.h"
#include "host/store/CatalogEntry.h"

namespace tavix::host {

// The entry of dsname (any case): 0, VEXA_ERR_INVALID_NAME or
// VEXA_ERR_NOT_CATALOGED.
int findCataloged(const std::string& dsname, CatalogEntry& entry);

// The organisation as the callers name it: "PS", "PO", "DA", "IS", or "VS"
// for every VSAM cluster.
std::string organisationText(const std::string& dsorg);

// The entry as a kelp_entry record.
void toKelpEntry(const CatalogEntry& entry, kelp_entry& record);

// Where the data of dsname on volume volser lie, when the volume holds them:
// a cataloged data set of that volume (a VSAM cluster from its definition on),
// or data left there when it was only uncataloged. Names are validated; none
// for an invalid name or serial.
std::optional<std::string> dataOnVolume(const std::string& volser, const std::string& dsname);

} // namespace tavix::host
