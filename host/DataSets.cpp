#include "host/DataSets.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <thread>

#include "common/RunTimeMessage.h"
#include "common/files/AccessRefusal.h"
#include "common/files/CreationMode.h"
#include "common/files/DataSetMark.h"
#include "common/files/TemporaryFiles.h"
#include "host/DataSetName.h"
#include "host/DataSetRoot.h"
#include "host/LockFile.h"
#include "host/RecordFormat.h"
#include "host/VexaCodes.h"
#include "host/store/RecordStore.h"

namespace tavix::host {

namespace {

constexpr int kMaxBlock = 32760;
constexpr int kHalfTrack = 27998;
constexpr int kMaxKeyLength = 255;
constexpr int kVsamControlInterval = 4096;
// How long a define or delete waits for another of the same name, and how
// often it tries again meanwhile.
constexpr auto kNameWait = std::chrono::seconds(10);
constexpr auto kNameRetry = std::chrono::milliseconds(5);

constexpr std::array<std::string_view, 3> kVsamOrganisations = {"ESDS", "KSDS", "RRDS"};
constexpr std::array<std::string_view, 4> kNonVsamOrganisations = {"PS", "PO", "DA", "IS"};

std::string describe(const CatalogEntry& e) { return e.dsname + ": "; }

std::string checkKeys(const CatalogEntry& e, bool keyed) {
    if (!keyed) return e.keyLength == 0 && e.keyOffset == 0 ? "" : describe(e) + "keys are only for KSDS and IS";
    if (e.keyLength < 1 || e.keyLength > kMaxKeyLength) return describe(e) + "KEYLEN must be 1 to 255";
    if (e.keyOffset < 0 || e.keyOffset + e.keyLength > e.lrecl)
        return describe(e) + "the key (KEYOFF + KEYLEN) must lie within LRECL";
    return "";
}

std::string completeVsam(CatalogEntry& e) {
    if (!e.recfm.empty()) return describe(e) + "VSAM clusters take no RECFM";
    if (e.lrecl < 1 || e.lrecl > kMaxBlock) return describe(e) + "LRECL must be 1 to 32760";
    if (e.blksize == 0) e.blksize = kVsamControlInterval;
    if (e.blksize < 1 || e.blksize > kMaxBlock) return describe(e) + "BLKSIZE must be 1 to 32760";
    return checkKeys(e, e.dsorg == "KSDS");
}

int defaultBlockSize(RecordKind kind, bool blocked, int lrecl) {
    if (!blocked) return kind == RecordKind::Variable ? lrecl + kRdwLength : lrecl;
    return kind == RecordKind::Fixed ? lrecl * (kHalfTrack / lrecl) : kHalfTrack;
}

std::string completeNonVsam(CatalogEntry& e) {
    e.recfm = upperName(e.recfm);
    const std::optional<RecordKind> kind = recordKindOf(e.recfm);
    if (e.recfm.empty()) return describe(e) + "give a RECFM";
    if (!kind) return describe(e) + "RECFM " + e.recfm + " is not F, FB, V, VB, U or L (with A)";
    const bool indexed = e.dsorg == "IS";
    if (indexed && *kind != RecordKind::Fixed && *kind != RecordKind::Variable)
        return describe(e) + "an indexed data set takes RECFM F, FB, V or VB";
    const int minLrecl = *kind == RecordKind::Variable ? kRdwLength + 1 : 1;
    const int maxLrecl = *kind == RecordKind::Variable ? kMaxBlock - kRdwLength : kMaxBlock;
    if (e.lrecl < minLrecl || e.lrecl > maxLrecl)
        return describe(e) + "LRECL must be " + std::to_string(minLrecl) + " to " + std::to_string(maxLrecl);
    const bool blocked = isBlocked(e.recfm);
    if (e.blksize == 0) e.blksize = defaultBlockSize(*kind, blocked, e.lrecl);
    if (e.blksize < 1 || e.blksize > kMaxBlock) return describe(e) + "BLKSIZE must be 1 to 32760";
    if (*kind == RecordKind::Fixed && (blocked ? e.blksize % e.lrecl != 0 : e.blksize != e.lrecl))
        return describe(e) + (blocked ? "BLKSIZE must be a multiple of LRECL" : "BLKSIZE must equal LRECL");
    if (*kind == RecordKind::Variable && e.blksize < e.lrecl + kRdwLength)
        return describe(e) + "BLKSIZE must be at least LRECL + 4";
    return checkKeys(e, indexed);
}

template <std::size_t N>
bool isOneOf(const std::string& text, const std::array<std::string_view, N>& list) {
    for (std::string_view item : list)
        if (text == item) return true;
    return false;
}

// Data a define would lie over: the data set's own file, folder or store, or
// the log of an earlier store (SQLite would take its pages into a new one).
std::string dataInTheWay(const std::string& path) {
    std::error_code error;
    for (const std::string& file : {path, path + "-wal"})
        if (std::filesystem::symlink_status(file, error).type() != std::filesystem::file_type::not_found)
            return file;
    return "";
}

// Makes an empty folder or file at `path`, none there before, with the mode
// made in its folder.
bool makeEmptyData(const std::string& path, bool folder) {
    if (folder) {
        errno = makeFolder(path);
        return errno == 0;
    }
    const FolderEntry entry(path);
    errno = entry.opened() ? makeFileIn(entry) : entry.error();
    return errno == 0;
}

// Creates the empty data of a new entry, never over data already there: the
// reason of a failure, empty when none.
std::string createData(const CatalogEntry& entry) {
    const std::string path = dataSetPath(entry);
    const std::string failure = entry.dsname + ": cannot create its data " + path + ": ";
    if (const int error = makeFolders(folderOf(path)); error != 0) return failure + std::strerror(error);
    if (const std::string there = dataInTheWay(path); !there.empty())
        return entry.dsname + ": " + there + " is there already: not replaced";
    if (entry.dsorg == "IS" || isVsamOrganisation(entry.dsorg)) {
        try {
            if (!createSqliteRecordStore(path)) return failure + std::strerror(EEXIST);
            markDataSetData(path);
            return "";
        } catch (const std::exception& thrown) {
            return entry.dsname + ": " + thrown.what();
        }
    }
    if (!makeEmptyData(path, entry.dsorg == "PO")) return failure + std::strerror(errno);
    markDataSetData(path);
    return "";
}

// Held while a define or delete makes or removes the catalog entry and the
// data of one name, so that no other define or delete of the name comes
// between the two steps; another's is waited for, briefly.
class NameLock {
public:
    explicit NameLock(const std::string& dsname) {
        const auto deadline = std::chrono::steady_clock::now() + kNameWait;
        std::string cause;
        while ((handle_ = lockNameAlone(LockKind::DataSetName, dsname, LockMode::Exclusive, false, cause)) ==
                   VEXA_ERR_LOCKED &&
               std::chrono::steady_clock::now() < deadline)
            std::this_thread::sleep_for(kNameRetry);
        if (handle_ == VEXA_ERR_LOCKED) failure_ = dsname + ": another process is defining or deleting it";
        else if (handle_ < 0) failure_ = dsname + ": cannot take its lock: " + cause;
    }
    ~NameLock() { releaseDataLock(handle_); }
    NameLock(const NameLock&) = delete;
    NameLock& operator=(const NameLock&) = delete;

    // 0 when held, else VEXA_ERR_LOCKED or VEXA_ERR_IO with failure().
    int result() const { return handle_ < 0 ? handle_ : 0; }
    const std::string& failure() const { return failure_; }

private:
    int handle_ = -1;
    std::string failure_;
};

// `result`, its reason given to the caller that asked for it.
int refused(int result, const std::string& reason, std::string* failure) {
    if (failure != nullptr) *failure = reason;
    return result;
}

} // namespace

bool isVsamOrganisation(const std::string& dsorg) { return isOneOf(dsorg, kVsamOrganisations); }

std::string completeNewEntry(CatalogEntry& e) {
    if (!isValidDataSetName(e.dsname)) return "'" + e.dsname + "' is not a valid data-set name";
    e.dsname = upperName(e.dsname);
    e.dsorg = upperName(e.dsorg);
    e.volser = kRootVolser;
    e.dataPath = newDataPath(e.dsname);
    if (isVsamOrganisation(e.dsorg)) return completeVsam(e);
    if (isOneOf(e.dsorg, kNonVsamOrganisations)) return completeNonVsam(e);
    return describe(e) + "DSORG " + e.dsorg + " is not PS, PO, DA, IS, ESDS, KSDS or RRDS";
}

std::string ownDataPath(const std::string& dsname) { return dataSetRoot() + "/" + newDataPath(dsname); }

int defineDataSet(const CatalogEntry& entry, std::string* failure) {
    const NameLock lock(entry.dsname);
    if (lock.result() != 0) return refused(lock.result(), lock.failure(), failure);
    CatalogStore& catalog = processCatalog();
    if (!catalog.add(entry)) return VEXA_ERR_EXISTS;
    const std::string reason = createData(entry);
    if (reason.empty()) return 0;
    catalog.remove(entry.dsname);
    return refused(VEXA_ERR_IO, reason, failure);
}

int deleteDataSet(const std::string& dsname, std::string* failure, std::string* leftover) {
    const NameLock lock(dsname);
    if (lock.result() != 0) return refused(lock.result(), lock.failure(), failure);
    CatalogStore& catalog = processCatalog();
    const std::optional<CatalogEntry> entry = catalog.find(dsname);
    const std::string path = entry ? dataSetPath(*entry) : ownDataPath(dsname);
    if (!entry && dataInTheWay(path).empty()) return VEXA_ERR_NOT_CATALOGED;
    if (const std::string cause = stickyFolderRefusal(path, "delete"); !cause.empty())
        return refused(VEXA_ERR_IO, dsname + ": cannot delete it: " + cause, failure);
    if (!removeData(path)) return refused(VEXA_ERR_IO, dsname + ": cannot remove its data " + path, failure);
    if (entry) {
        catalog.remove(dsname);
    } else if (leftover != nullptr) {
        *leftover = path;
    }
    return 0;
}

int catalogedAlready(const std::string& ddname, const std::string& dsname) {
    runTimeMessage("TAVIX: DD " + ddname + ": data set " + dsname +
                   " is cataloged already: a re-run uses DISP=OLD or MOD, or deletes it first (tavixds delete " +
                   dsname + ")");
    return VEXA_ERR_EXISTS;
}

bool removeData(const std::string& path) {
    std::error_code error;
    std::filesystem::remove_all(path, error);
    // Temporaries that stopped writers left beside the data go too.
    removeLeftoverTemporaries(path);
    // The journal files of a record store go with it.
    return !error && removeSqliteRecordStore(path);
}

} // namespace tavix::host
