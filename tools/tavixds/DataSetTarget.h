#pragma once
// The data set whose records a verb reads or replaces: "NAME", or
// "NAME(MEMBER)" for a member of a partitioned data set.
#include <string>

#include "Records.h"
#include "host/store/CatalogEntry.h"

namespace tavix::ds {

struct DataSetTarget {
    host::CatalogEntry entry;
    std::string member;  // upper case; empty when none
    std::string label;   // NAME or NAME(MEMBER), as messages show it
    std::string path;    // the file that holds the records
    RecordLayout layout; // a VSAM cluster's: V records of up to LRECL data bytes
    bool cluster = false;  // a VSAM cluster: records stored without descriptor words
};

// The cataloged data set `argument` names, with a member exactly when it is
// partitioned; ToolError otherwise.
DataSetTarget recordTarget(const std::string& argument);

} // namespace tavix::ds
