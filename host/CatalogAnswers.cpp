/*
 * Looks up data set names in the process catalog, converts entries to the callers' fixed-size
 * records and finds where data lie on a volume. Names are validated first and put in upper case
 * for the search, so callers may pass either case.
 */
#include "host/CatalogAnswers.h"

#include <cstring>
#include <filesystem>

#include "host/DataSetName.h"
#include "host/DataSetRoot.h"
#include "host/DataSets.h"
#include "host/FieldText.h"
#include "host/VexaCodes.h"

namespace tavix::host {

// On failure the caller's entry is left unchanged.
int findCataloged(const std::string& dsname, CatalogEntry& entry) {
    if (!isValidDataSetName(dsname)) return VEXA_ERR_INVALID_NAME;
    std::optional<CatalogEntry> found = processCatalog().find(upperName(dsname));
    if (!found) return VEXA_ERR_NOT_CATALOGED;
    entry = *found;
    return 0;
}

std::string organisationText(const std::string& dsorg) { return isVsamOrganisation(dsorg) ? "VS" : dsorg; }

void toKelpEntry(const CatalogEntry& entry, kelp_entry& record) {
    // Clears padding and any field not set below, so no stale bytes reach the caller.
    std::memset(&record, 0, sizeof record);
    fillField(record.dsname, sizeof record.dsname, entry.dsname, ' ');
    fillField(record.dsorg, sizeof record.dsorg, organisationText(entry.dsorg), '\0');
    fillField(record.recfm, sizeof record.recfm, entry.recfm, '\0');
    fillField(record.volser, sizeof record.volser, entry.volser, ' ');
    record.lrecl = entry.lrecl;
    record.blksize = entry.blksize;
    record.keyLength = entry.keyLength;
    record.keyOffset = entry.keyOffset;
}

std::optional<std::string> dataOnVolume(const std::string& volser, const std::string& dsname) {
    if (!isValidVolser(volser) || !isValidDataSetName(dsname)) return std::nullopt;
    const std::string vol = upperName(volser), name = upperName(dsname);
    // An entry on the asked volume settles the answer: if its file is missing, no leftover is
    // searched for. An entry on another volume does not stop the search below.
    if (const std::optional<CatalogEntry> entry = processCatalog().find(name); entry && entry->volser == vol) {
        const std::string path = dataSetPath(*entry);
        if (isVsamOrganisation(entry->dsorg) || std::filesystem::exists(path)) return path;
        return std::nullopt;
    }
    // Leftover data are looked for on the root volume alone.
    if (vol != kRootVolser) return std::nullopt;
    const std::string leftover = ownDataPath(name);
    if (std::filesystem::exists(leftover)) return leftover;
    return std::nullopt;
}

} // namespace tavix::host
