#pragma once
// One cataloged data set, as the catalog stores it, and the bounds of its numbers.
#include <array>
#include <optional>
#include <string>

#include "host/RecordFormat.h"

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

// The bounds of an entry's numbers: what define accepts (a RECFM or an organisation may take
// less), and what every read of the catalog holds a row to before its numbers are used.
struct EntryNumber {
    const char* field;  // as a DD statement names it
    int CatalogEntry::*member;
    int least;
    int most;
};
inline constexpr int kLongestKey = 255;
inline constexpr EntryNumber kLrecl{"LRECL", &CatalogEntry::lrecl, 1, kLongestBlock};
inline constexpr EntryNumber kBlksize{"BLKSIZE", &CatalogEntry::blksize, 1, kLongestBlock};
// 0 where the organisation keeps no key.
inline constexpr EntryNumber kKeyLength{"KEYLEN", &CatalogEntry::keyLength, 0, kLongestKey};
inline constexpr EntryNumber kKeyOffset{"KEYOFF", &CatalogEntry::keyOffset, 0, kLongestBlock - 1};
// In the catalog's column order.
inline constexpr std::array<EntryNumber, 4> kEntryNumbers = {kLrecl, kBlksize, kKeyLength, kKeyOffset};

// The least `number` of an entry of RECFM `recfm` may hold: a U data set is described by
// BLKSIZE alone, its LRECL 0.
inline int leastOf(const EntryNumber& number, const std::string& recfm) {
    return number.member == kLrecl.member && recordKindOf(recfm) == RecordKind::Undefined ? 0 : number.least;
}

// What the catalog said of one name, once read.
struct CatalogReading {
    bool taken = false;
    std::optional<CatalogEntry> entry;
};

} // namespace tavix::host
