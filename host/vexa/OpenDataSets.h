#pragma once
// The data sets the process has open, by descriptor. Opening for output locks
// the data set against other writers; every data set still open when the
// process ends is closed (written) then.
#include "common/LibraryLocal.h"
#include "host/Lorn.h"
#include "host/vexa/OpenDataSet.h"

namespace tavix::host {

// A descriptor (0 or more) or a VEXA_ERR_ code. Throws when the catalog
// cannot be read.
int openDataSet(lorn_dcbs* dcbs, int openMode);
// The open data set of fd, null when none; called for every record.
TAVIX_LIBRARY_LOCAL OpenDataSet* openedDataSet(int fd);
// Closes fd: its data written, its lock released. 0 or a VEXA_ERR_ code.
int closeDataSet(int fd);
// Closes every open data set (at process end).
void closeAllDataSets();
// Makes the process close its open data sets when it ends (once).
void closeDataSetsAtExit();

} // namespace tavix::host
