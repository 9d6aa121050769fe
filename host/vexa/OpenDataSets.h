#pragma once
// The data sets the process has open, by descriptor. Opening for output locks
// the data set against other writers. A data set still open when the process
// ends is closed (written) then, unless the step ended by a failure or a stop
// (common/files/StepEnd.h): then it is abandoned and keeps its old contents.
#include <memory>
#include <vector>

#include "common/LibraryLocal.h"
#include "host/vexa/OpenDataSet.h"

struct lorn_dcbs;

namespace tavix::host {

// A descriptor (0 or more) or a VEXA_ERR_ code. Throws when the catalog
// cannot be read.
int openDataSet(lorn_dcbs* dcbs, int openMode);
struct Opened {
    std::unique_ptr<OpenDataSet> dataSet;
    int lockFd = -1;
    // The x its record calls pass: -1 on a VSAM cluster, 0 on any other data set.
    int recordX = 0;
};
// The slots by descriptor. Never destroyed: the exit hook runs after static
// destructors may have. Made when the library is loaded, so that a record
// call's lookup tests nothing else.
TAVIX_LIBRARY_LOCAL extern std::vector<Opened>* const slotsOfProcess;

// The slot of fd while it holds an open data set, else null; called for every record.
inline const Opened* openedSlot(int fd) {
    const std::vector<Opened>& slots = *slotsOfProcess;
    if (fd < 0 || static_cast<std::size_t>(fd) >= slots.size() || slots[fd].dataSet == nullptr) return nullptr;
    return &slots[fd];
}
// The open data set of fd, null when none.
inline OpenDataSet* openedDataSet(int fd) {
    const Opened* slot = openedSlot(fd);
    return slot == nullptr ? nullptr : slot->dataSet.get();
}
// Closes fd: its data written, its lock released. 0 or a VEXA_ERR_ code.
int closeDataSet(int fd);
// Closes every open data set: false when one of them could not be written.
bool closeAllDataSets();
// Drops every open data set without writing it: what it did not commit keeps
// its old contents and no temporary is left; its lock is released. Requests
// to VSAM and IS data sets stay written (each was at its return); SYSOUT
// output stays printed.
void abandonAllDataSets();
// Makes the process close or abandon its open data sets when it ends (once).
void closeDataSetsAtExit();

} // namespace tavix::host
