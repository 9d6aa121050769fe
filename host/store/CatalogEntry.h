#pragma once
// One cataloged data set, as the catalog stores it.
#include <optional>
#include <string>

namespace tavix::host {

struct CatalogEntry {
    std::string dsname;   // upper case, validated
    std::string dsorg;    // "PS", "PO", "DA", "IS", "ESDS", "KSDS", "RRDS"
    std::string recfm;    // "F", "FB", "FBA", "V", "VB", "VBA", "U", "L..." (empty for VSAM)
    int lrecl = 0;
    int blksize = 0;
    int keyLength = 0;
    int keyOffset = 0;
    std::string volser;   // 1 to 6 characters
    std::string dataPath; // relative to the data-set root: a file, or a folder for PO
};

// What the catalog said of one name, once read.
struct CatalogReading {
    bool taken = false;
    std::optional<CatalogEntry> entry;
};

} // namespace tavix::host
