#include "host/vexa/OpenDataSets.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <system_error>
#include <vector>

#include "common/LostOutput.h"
#include "common/RunTimeMessage.h"
#include "common/StandardDescriptors.h"
#include "common/files/DataSetMark.h"
#include "common/files/DataSetRootPath.h"
#include "common/files/StepEnd.h"
#include "host/DataSetRoot.h"
#include "host/DataSets.h"
#include "host/LockFile.h"
#include "host/VexaCodes.h"
#include "host/vexa/DirectDataSet.h"
#include "host/vexa/IndexedDataSet.h"
#include "host/vexa/PartitionedDataSet.h"
#include "host/vexa/ResolvedDataSet.h"
#include "host/vexa/SequentialDataSet.h"
#include "host/vexa/VsamCluster.h"


namespace tavix::host {

std::vector<Opened>* const slotsOfProcess = new std::vector<Opened>();

namespace {

constexpr int openIoMask = 0x0F000000;
constexpr int bothAccesses = VEXA_OPEN_SEQUENTIAL | VEXA_OPEN_DIRECT;

// An ACB opens for sequential and direct access at once; a DCB for one of them.
Opener openerOf(int openMode) { return (openMode & bothAccesses) == bothAccesses ? Opener::Acb : Opener::Dcb; }

std::vector<Opened>& openedSlots() { return *slotsOfProcess; }

// The access of an open-mode word; false for a word without one.
bool accessOf(int openMode, Disp disp, FileAccess& access) {
    switch (openMode & openIoMask) {
    case VEXA_OPEN_INPUT: access = FileAccess::Read; return true;
    case VEXA_OPEN_OUTPUT: access = disp == Disp::Mod ? FileAccess::Extend : FileAccess::Replace; return true;
    case VEXA_OPEN_INOUT: access = FileAccess::Update; return true;
    case VEXA_OPEN_UPDATE: access = FileAccess::Rewrite; return true;
    case VEXA_OPEN_EXTEND: access = FileAccess::Extend; return true;
    default: return false;
    }
}

// Creates a DISP=NEW data set: its catalog entry and its empty data, their
// identity in `made`.
int createDataSet(lorn_dcbs* dcbs, const ResolvedDataSet& dataSet, struct stat& made) {
    if (dataSet.entry) return catalogedAlready(dcbs->ddname, dataSet.name);
    CatalogEntry entry;
    if (const std::string refused = newCatalogEntry(dataSet, entry); !refused.empty()) {
        runTimeMessage("TAVIX: DD " + dcbs->ddname + ": " + refused);
        return VEXA_ERR_BAD_REQUEST;
    }
    std::string failure;
    const int result = defineDataSet(entry, &failure);
    if (result == VEXA_ERR_EXISTS) return catalogedAlready(dcbs->ddname, entry.dsname);
    if (!failure.empty()) runTimeMessage("TAVIX: DD " + dcbs->ddname + ": " + failure);
    if (result != 0) return result;
    dcbs->created[0] = true;
    // The open goes on with the entry it made, whatever another process does to the name.
    keepReading(dcbs, 0, entry);
    if (::stat(dataSetPath(entry).c_str(), &made) != 0) made = {};
    return 0;
}

// A data set this open made that another process deleted, or deleted and made
// again, before the open took it: a line naming the DD and the data set.
int takenMeanwhile(const lorn_dcbs* dcbs, const ResolvedDataSet& dataSet, const struct stat& made) {
    struct stat now {};
    if (::stat(dataSet.path.c_str(), &now) == 0 && now.st_dev == made.st_dev && now.st_ino == made.st_ino) return 0;
    runTimeMessage("TAVIX: DD " + dcbs->ddname + ": data set " + dataSet.name +
                   " was deleted or replaced by another process before this step opened it");
    return VEXA_ERR_EXISTS;
}

// Ends the open under way: the next one reads the catalog again.
struct ReadingsDropped {
    lorn_dcbs* dcbs;
    ~ReadingsDropped() { dropReadings(dcbs); }
};

// When the file system refused a data set's file: a line naming the DD, the file
// (and the data set) and the reason. The result passes through.
int fileFailure(const lorn_dcbs* dcbs, const ResolvedDataSet& dataSet, const std::string& path, int result) {
    const int error = errno;
    if (result != VEXA_ERR_NOT_FOUND && result != VEXA_ERR_IO) return result;
    const std::string file = dataSet.dd->kind == DdKind::Cataloged ? dataSet.name + " (" + path + ")" : path;
    runTimeMessage("TAVIX: DD " + dcbs->ddname + ": " + file + ": " +
                   notProvedCause(path, result == VEXA_ERR_NOT_FOUND ? ENOENT : error));
    return result;
}

// The cataloged data set whose file `dataSet` opens; empty for a host file or a member.
std::string dataSetOfFile(const ResolvedDataSet& dataSet) {
    return dataSet.dd->kind == DdKind::Cataloged && dataSet.dd->member.empty() ? dataSet.name : "";
}

SequentialPart partOf(const ResolvedDataSet& dataSet) {
    SequentialPart part;
    part.kind = dataSet.dd->kind;
    part.path = dataSet.dd->member.empty() ? dataSet.path : dataSet.path + "/" + dataSet.dd->member;
    part.dsname = dataSetOfFile(dataSet);
    part.format = dataSet.format();
    return part;
}

int makeSequential(lorn_dcbs* dcbs, const ResolvedDataSet& first, FileAccess access,
                   std::unique_ptr<OpenDataSet>& out) {
    std::vector<ResolvedDataSet> dataSets{first};
    for (std::size_t position = 1; access == FileAccess::Read && position < dcbs->dataSets.size(); ++position) {
        ResolvedDataSet next;
        const int result = resolveDataSet(dcbs, static_cast<int>(position), next);
        if (result < 0) return result;
        if (next.type == VEXA_TYPE_VSAM || next.type == VEXA_TYPE_INDEXED ||
            (next.dsorg == "PO" && next.dd->member.empty()))
            return VEXA_ERR_BAD_REQUEST;
        dataSets.push_back(next);
    }
    // Every part is there before the first is read; the first missing one is named, and
    // so is a standard stream the process was started without (read, it would seem
    // empty; written, it would take nothing).
    std::vector<SequentialPart> parts;
    for (const ResolvedDataSet& dataSet : dataSets) {
        parts.push_back(partOf(dataSet));
        const std::string& path = parts.back().path;
        // A member whose data set's folder is no folder (a FIFO at its name) is named by the open.
        struct stat there {};
        if (access == FileAccess::Read && !path.empty() && ::stat(path.c_str(), &there) != 0 && errno != ENOTDIR)
            return fileFailure(dcbs, dataSet, path, VEXA_ERR_NOT_FOUND);
        if (const std::string closed = path.empty() ? "" : closedAtStartCause(path); !closed.empty()) {
            runTimeMessage("TAVIX: DD " + dcbs->ddname + ": " + path + ": " + closed);
            return VEXA_ERR_IO;
        }
    }
    const std::string firstPath = parts[0].path;
    auto dataSet = std::make_unique<SequentialDataSet>(std::move(parts), access);
    const int result = dataSet->start();
    out = std::move(dataSet);
    // An output that cannot be opened has named its cause (DataFile).
    if (result < 0 && access == FileAccess::Read) return fileFailure(dcbs, first, firstPath, result);
    return result;
}

ClusterShape clusterShape(const ResolvedDataSet& dataSet) {
    ClusterShape shape;
    shape.kind = dataSet.dsorg == "ESDS"   ? ClusterKind::EntrySequenced
                 : dataSet.dsorg == "RRDS" ? ClusterKind::Relative
                                           : ClusterKind::KeySequenced;
    shape.lrecl = dataSet.lrecl;
    shape.keyOffset = dataSet.keyOffset;
    shape.keyLength = dataSet.keyLength;
    return shape;
}

int makeDataSet(lorn_dcbs* dcbs, const ResolvedDataSet& dataSet, FileAccess access,
                std::unique_ptr<OpenDataSet>& out) {
    if (dataSet.type == VEXA_TYPE_VSAM) {
        // A cluster keeps its records whatever the open mode; any but input may write.
        auto cluster = std::make_unique<VsamCluster>(dataSet.path, clusterShape(dataSet), access == FileAccess::Read);
        const int result = cluster->start();
        out = std::move(cluster);
        return result;
    }
    if (dataSet.type == VEXA_TYPE_INDEXED) {
        // The keys stored are the catalog's, whatever the DCB says.
        const int keyLength = dataSet.entry ? dataSet.entry->keyLength : dataSet.keyLength;
        auto indexed = std::make_unique<IndexedDataSet>(dataSet.path, dataSet.format(), keyLength, access);
        const int result = indexed->start();
        out = std::move(indexed);
        return result;
    }
    if (dataSet.dsorg == "PO" && dataSet.dd->member.empty()) {
        auto partitioned = std::make_unique<PartitionedDataSet>(dataSet.path, dataSet.format(), access);
        // A library whose folder is missing is refused now, not at its first FIND or STOW.
        const int result = partitioned->start();
        out = std::move(partitioned);
        return result < 0 ? fileFailure(dcbs, dataSet, dataSet.path, result) : result;
    }
    if (dataSet.dsorg == "DA") {
        auto direct = std::make_unique<DirectDataSet>(dataSet.path, dataSetOfFile(dataSet), dataSet.format(), access);
        const int result = direct->start();
        out = std::move(direct);
        return result;
    }
    return makeSequential(dcbs, dataSet, access, out);
}

// Opens that may write lock the data set against other writers; a cluster's
// lock is taken once for all the process's descriptors (ClusterStores.h).
bool takesOutputLock(const ResolvedDataSet& dataSet, FileAccess access) {
    return dataSet.type != VEXA_TYPE_VSAM && access != FileAccess::Read;
}

int addSlot(Opened opened) {
    auto& slots = openedSlots();
    for (std::size_t i = 0; i < slots.size(); ++i) {
        if (slots[i].dataSet == nullptr) {
            slots[i] = std::move(opened);
            return static_cast<int>(i);
        }
    }
    slots.push_back(std::move(opened));
    return static_cast<int>(slots.size() - 1);
}


} // namespace

int openDataSet(lorn_dcbs* dcbs, int openMode) {
    closeDataSetsAtExit();
    const ReadingsDropped dropped{dcbs};
    ResolvedDataSet dataSet;
    int result = checkOpener(dcbs, resolveDataSet(dcbs, 0, dataSet), dataSet, openerOf(openMode));
    if (result < 0) return result;
    FileAccess access;
    if (!accessOf(openMode, dataSet.dd->disp, access)) return VEXA_ERR_BAD_REQUEST;
    // Only a DCB of DSORG=PO reads a library by its directory; any other needs the member.
    const std::string& dcbDsorg = dcbs->fromDcb[0].dsorg;
    if (dataSet.dsorg == "PO" && dataSet.dd->member.empty() && !dcbDsorg.empty() && dcbDsorg != "PO")
        return VEXA_ERR_NO_MEMBER;
    const bool toCreate = dataSet.toCreate;
    struct stat made {};
    if (toCreate) {
        result = createDataSet(dcbs, dataSet, made);
        if (result < 0) return result;
        result = resolveDataSet(dcbs, 0, dataSet);
        if (result < 0) return result;
    }
    if (access != FileAccess::Read && dataSet.type != VEXA_TYPE_VSAM) {
        if (const std::string reason = agreeWithCatalog(dataSet); !reason.empty()) {
            runTimeMessage("TAVIX: DD " + dcbs->ddname + ": " + reason);
            return VEXA_ERR_BAD_REQUEST;
        }
    }
    Opened opened;
    if (takesOutputLock(dataSet, access)) {
        std::string failure;
        opened.lockFd = lockData(dataSet.path, LockMode::Exclusive, failure);
        if (opened.lockFd == VEXA_ERR_IO)
            runTimeMessage("TAVIX: DD " + dcbs->ddname + ": cannot lock " + dataSet.path + ": " + failure);
        if (opened.lockFd < -1) return opened.lockFd;
    }
    if (toCreate) {
        if (const int taken = takenMeanwhile(dcbs, dataSet, made); taken < 0) {
            releaseDataLock(opened.lockFd);
            return taken;
        }
    }
    result = makeDataSet(dcbs, dataSet, access, opened.dataSet);
    if (result < 0) {
        opened.dataSet.reset();  // nothing written
        releaseDataLock(opened.lockFd);
        return result;
    }
    markDataSetData(dataSet.path);  // its file, folder or store, wherever it is kept
    opened.recordX = opened.dataSet->vsam() ? -1 : 0;
    return addSlot(std::move(opened));
}

namespace {
// Frees the slot: its data set destroyed (what it did not commit abandoned),
// its lock released.
void freeSlot(Opened& slot) {
    slot.dataSet.reset();
    releaseDataLock(slot.lockFd);
    slot.lockFd = -1;
}

// The exit hook: a step that ended by a failure or a stop abandons what it
// did not close; any other end closes it, and a data set that cannot be
// written then fails the step (its cause told), as its CLOSE would have,
// unless the program ended it by an abend. So does any output the step lost
// (a console line, vm_runner's own lines), whichever writer lost it.
void endDataSetsAtExit() {
    if (outputsAbandoned()) {
        abandonAllDataSets();
    } else if ((!closeAllDataSets() || outputLost()) && !stepAbended()) {
        std::fflush(nullptr);
        ::_exit(255);
    }
}
} // namespace

int closeDataSet(int fd) {
    OpenDataSet* dataSet = openedDataSet(fd);
    if (dataSet == nullptr) return VEXA_ERR_BAD_DESCRIPTOR;
    const int result = dataSet->close();
    freeSlot(openedSlots()[fd]);
    return result;
}

void closeDataSetsAtExit() {
    static const bool registered = std::atexit(endDataSetsAtExit) == 0;
    (void)registered;
}

bool closeAllDataSets() {
    auto& slots = openedSlots();
    bool closed = true;
    for (std::size_t fd = 0; fd < slots.size(); ++fd)
        if (slots[fd].dataSet != nullptr) closed = closeDataSet(static_cast<int>(fd)) == 0 && closed;
    return closed;
}

void abandonAllDataSets() {
    for (Opened& slot : openedSlots())
        if (slot.dataSet != nullptr) freeSlot(slot);
}

} // namespace tavix::host
