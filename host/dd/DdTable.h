#pragma once
// The DD table of the job step: DD_<DDNAME> variables of the environment and
// the DDs that dynamic allocation entered. An entry keeps the DCB attributes
// the program gave for its next open.
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "host/dd/DdStatement.h"
#include "host/store/CatalogEntry.h"

struct lorn_dcbs {
    std::string ddname;
    std::string value;  // the DD_ text it was parsed from; empty for an allocation
    std::vector<tavix::host::DdDataSet> dataSets;
    // Per data set: attributes the program's DCB gave (vexa_dcb_set_*).
    std::vector<tavix::host::DataSetAttributes> fromDcb;
    // Per data set: a DISP=NEW data set this entry has created (later opens
    // use it as OLD).
    std::vector<bool> created;
    // Per data set: the catalog's entry for the open under way, read once so that
    // its queries and the open decide on one reading (vexa/ResolvedDataSet.h).
    std::vector<tavix::host::CatalogReading> readings;
    // The normal disposition of a dynamic allocation (DISP_TERM_*); 0 keep.
    int normalDisposition = 0;
};

namespace tavix::host {

class DdTable {
public:
    // Re-reads the DD_ variables: entries whose value is unchanged stay as
    // they are, allocations stay. 0, or negative when a value was refused.
    int initialize();
    // Index of ddname (any case), -1 when none.
    int find(const std::string& ddname) const;
    lorn_dcbs* at(int handle);
    // Adds or replaces the entry of entry->ddname; its index.
    int put(std::unique_ptr<lorn_dcbs> entry);
    // Removes entry `handle`; false when there is none.
    bool remove(int handle);
    std::vector<std::string> names() const;
    bool loaded() const { return loaded_; }

private:
    bool loaded_ = false;
    std::vector<std::unique_ptr<lorn_dcbs>> slots_;
};

// The process's table; loadedDdTable() reads the environment first when
// lorn_initialize has not been called yet.
DdTable& processDdTable();
DdTable& loadedDdTable();

// A new entry for `dataSets` (validated DD name, upper case).
std::unique_ptr<lorn_dcbs> makeDdEntry(const std::string& ddname, std::vector<DdDataSet> dataSets);

} // namespace tavix::host
