#include "host/DataSets.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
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
#include "common/files/AccountName.h"
#include "common/files/CommFile.h"
#include "common/files/CommittedFile.h"
#include "common/files/CreationMode.h"
#include "common/files/DataSetMark.h"
#include "common/files/RemoveTree.h"
#include "common/files/StopSignals.h"
#include "common/files/TemporaryFiles.h"
#include "host/DataAside.h"
#include "host/DataSetName.h"
#include "host/DataSetRoot.h"
#include "host/LockFile.h"
#include "host/RecordFormat.h"
#include "host/VexaCodes.h"
#include "host/store/RecordStore.h"

namespace tavix::host {

namespace {

// Renames `from` to `to`, two names in the folder open on `folder`, unless `to` is taken: 0 or
// the errno.
int renameIn(int folder, const std::string& from, const std::string& to) {
    const auto last = [](const std::string& path) { return path.substr(path.rfind('/') + 1); };
    return renameNoReplaceAt(folder, last(from).c_str(), folder, last(to).c_str());
}

// Renames `from` to `to`, two names in one folder, unless `to` is taken, relative to that
// folder as the root proves it (openFolderOf), never through a link put on the way: 0 or
// the errno.
int renameBeside(const std::string& from, const std::string& to) {
    const int folder = openFolderOf(to);
    if (folder < 0) return errno;
    const int error = renameIn(folder, from, to);
    ::close(folder);
    return error;
}

// Removes the folders stopped makers of `target` left (removeLeftoverFoldersAt), in the folder
// the root proves (openFolderOf).
void removeLeftoverFoldersBeside(const std::string& target) {
    const int folder = openFolderOf(target);
    if (folder < 0) return;
    removeLeftoverFoldersAt(folder, target);
    ::close(folder);
}

// Flushes the names of the folder `path` lies in, that folder as the root proves it
// (openFolderOf): 0 or the errno.
int syncFolderOf(const std::string& path) {
    const int folder = openFolderOf(path);
    if (folder < 0) return errno;
    const int error = syncFolderAt(folder);
    ::close(folder);
    return error;
}

constexpr int kHalfTrack = 27998;
constexpr int kVsamControlInterval = 4096;
// How long a define or delete waits for another of the same name, and how
// often it tries again meanwhile.
constexpr auto kNameWait = std::chrono::seconds(10);
constexpr auto kNameRetry = std::chrono::milliseconds(5);

constexpr std::array<std::string_view, 3> kVsamOrganisations = {"ESDS", "KSDS", "RRDS"};
constexpr std::array<std::string_view, 4> kNonVsamOrganisations = {"PS", "PO", "DA", "IS"};

std::string describe(const CatalogEntry& e) { return e.dsname + ": "; }

// The refusal of e's `number` outside `least` to `most` (within its bounds), empty when inside.
std::string outside(const CatalogEntry& e, const EntryNumber& number, int least, int most) {
    const int value = e.*number.member;
    if (value >= least && value <= most) return "";
    return describe(e) + number.field + " must be " + std::to_string(least) + " to " + std::to_string(most);
}
std::string outside(const CatalogEntry& e, const EntryNumber& number) {
    return outside(e, number, number.least, number.most);
}

std::string checkKeys(const CatalogEntry& e, bool keyed) {
    if (!keyed) return e.keyLength == 0 && e.keyOffset == 0 ? "" : describe(e) + "keys are only for KSDS and IS";
    if (std::string refused = outside(e, kKeyLength, 1, kKeyLength.most); !refused.empty()) return refused;
    if (e.keyOffset < 0 || e.keyOffset + e.keyLength > e.lrecl)
        return describe(e) + "the key (KEYOFF + KEYLEN) must lie within LRECL";
    return "";
}

std::string completeVsam(CatalogEntry& e) {
    if (!e.recfm.empty()) return describe(e) + "VSAM clusters take no RECFM";
    if (std::string refused = outside(e, kLrecl); !refused.empty()) return refused;
    if (e.blksize == 0) e.blksize = kVsamControlInterval;
    if (std::string refused = outside(e, kBlksize); !refused.empty()) return refused;
    return checkKeys(e, e.dsorg == "KSDS");
}

// The block size the system chooses: the records of half a track (a record longer than that
// fills a block of its own; a V record a block of the longest size).
int defaultBlockSize(RecordKind kind, bool blocked, int lrecl) {
    if (!blocked) return kind == RecordKind::Variable ? lrecl + kRdwLength : lrecl;
    if (kind == RecordKind::Fixed) return lrecl <= kHalfTrack ? lrecl * (kHalfTrack / lrecl) : lrecl;
    return lrecl + kRdwLength <= kHalfTrack ? kHalfTrack : kBlksize.most;
}

std::string completeNonVsam(CatalogEntry& e) {
    e.recfm = upperName(e.recfm);
    const std::optional<RecordKind> kind = recordKindOf(e.recfm);
    if (e.recfm.empty()) return describe(e) + "give a RECFM";
    if (!kind) return describe(e) + "RECFM " + e.recfm + " is not F, FB, V, VB, U or L (with A)";
    const bool indexed = e.dsorg == "IS";
    if (indexed && *kind != RecordKind::Fixed && *kind != RecordKind::Variable)
        return describe(e) + "an indexed data set takes RECFM F, FB, V or VB";
    // Relative blocks lie at multiples of BLKSIZE: a block of its own length has no place there.
    if (e.dsorg == "DA" && *kind == RecordKind::Undefined)
        return describe(e) + "a direct data set takes blocks of BLKSIZE bytes: RECFM " + e.recfm + " is not served";
    const bool variable = *kind == RecordKind::Variable;
    // A U block is described by BLKSIZE alone.
    const bool blocksAlone = *kind == RecordKind::Undefined && e.lrecl == 0;
    if (blocksAlone && e.blksize == 0) return describe(e) + "RECFM " + e.recfm + " takes a BLKSIZE (or an LRECL)";
    if (std::string refused = outside(e, kLrecl, kLrecl.least + (variable ? kRdwLength : 0),
                                      kLrecl.most - (variable ? kRdwLength : 0));
        !blocksAlone && !refused.empty())
        return refused;
    const bool blocked = isBlocked(e.recfm);
    if (e.blksize == 0) e.blksize = defaultBlockSize(*kind, blocked, e.lrecl);
    if (std::string refused = outside(e, kBlksize); !refused.empty()) return refused;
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

// True when something (a link included) is at `path`.
bool somethingAt(const std::string& path) {
    std::error_code error;
    return std::filesystem::symlink_status(path, error).type() != std::filesystem::file_type::not_found;
}

// Data a define would lie over: the data set's own file, folder or store, or
// the log of an earlier store (SQLite would take its pages into a new one) or its
// shared-memory file (a new store's are made at their names, never over what is there).
std::string dataInTheWay(const std::string& path) {
    for (const std::string& file : {path, path + "-wal", path + "-shm"})
        if (somethingAt(file)) return file;
    return "";
}

// Why a define of dsname does not lie over `there` (dataInTheWay): what it is, its owner, and
// how it is removed (data left at the name's own path go with the name's delete).
std::string inTheWay(const std::string& dsname, const std::string& there) {
    struct stat info {};
    if (::lstat(there.c_str(), &info) != 0) return dsname + ": " + there + " is there already: not replaced";
    // What SQLite never makes at a log's or shared-memory file's name is no earlier store's.
    if ((there.ends_with("-wal") || there.ends_with("-shm")) && !S_ISREG(info.st_mode))
        return dsname + ": " + notUsedAt(there, info);
    const std::string sticky = stickyFolderRefusal(there, "remove");
    const std::string remove = "(tavixds delete " + dsname + ")";
    return dsname + ": " + there + ", " + kindOfFile(info.st_mode) + " of user " + accountName(info.st_uid, false) +
           ", is there already: not replaced; " +
           (sticky.empty() ? "remove it " + remove + " and define the name again" : sticky + " " + remove);
}

// Makes an empty folder or file at `at`, none there before, with the mode made
// in its folder and the mark of the data at `path` from before it is found there:
// 0, or the errno of the failure (EEXIST when something is at `at`).
int makeEmptyData(const std::string& at, const std::string& path, bool folder) {
    if (folder) return makeMarkedFolder(at, path);
    const FolderEntry entry(at);
    return entry.opened() ? makeMarkedFileIn(entry, path) : entry.error();
}

// Creates the empty data of a new entry at `at` (its aside), marked as the data at
// `path` from its first instant, a store's log and shared-memory file at `path`'s name
// (createSqliteFile): 0, or the errno of the failure (EEXIST when
// something is at `at`), its reason in `reason`.
int createData(const CatalogEntry& entry, const std::string& path, const std::string& at, std::string& reason) {
    const std::string failure = entry.dsname + ": cannot create its data " + path + ": ";
    if (entry.dsorg == "IS" || isVsamOrganisation(entry.dsorg)) {
        try {
            if (createSqliteRecordStore(at, path)) return 0;
            reason = failure + std::strerror(EEXIST);
            return EEXIST;
        } catch (const std::exception& thrown) {
            // Named by the data set's path, as the user knows it.
            reason = thrown.what();
            if (const std::size_t named = reason.find(at); named != std::string::npos) reason.replace(named, at.size(), path);
            reason = entry.dsname + ": " + reason;
            return EIO;
        }
    }
    const int error = makeEmptyData(at, path, entry.dsorg == "PO");
    if (error != 0) reason = failure + std::strerror(error);
    return error;
}

// Why the data at `path` of a data set to be deleted, which could not be marked as set aside
// (`error`), are not set aside: what is there (a link, a FIFO: no data) and whose it is.
std::string notSetAside(const std::string& path, int error) {
    struct stat info {};
    if (::lstat(path.c_str(), &info) != 0) return "its data " + path + " cannot be set aside: " + std::strerror(errno);
    const std::string owner = accountName(info.st_uid, false);
    if (S_ISLNK(info.st_mode)) {
        std::error_code failed;
        const std::string target = std::filesystem::read_symlink(path, failed).string();
        return "at its data's name " + path + " there is a symbolic link " + owner + " made to " + target +
               ", whose end cannot be marked as set aside: " + accessRefusal(path, error) + "; left there";
    }
    if (!S_ISREG(info.st_mode) && !S_ISDIR(info.st_mode))
        return "at its data's name " + path + " there is " + kindOfFile(info.st_mode) + " of " + owner +
               ", no data set's file or folder: left there";
    return "its data " + path + ", " + kindOfFile(info.st_mode) + " of " + owner +
           ", cannot be set aside (this user may not mark it as set aside): " + accessRefusal(path, error);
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

// How a change of the catalog ended.
enum class Outcome { Committed, Refused, Failed };

// Makes one change of the catalog (`change`, false when refused). When it throws,
// `took` (the catalog read again) says whether it was committed all the same; in doubt
// it was not, and the reason is in `cause`.
template <typename Change, typename Took>
Outcome changeCatalog(Change change, Took took, std::string& cause) {
    try {
        return change() ? Outcome::Committed : Outcome::Refused;
    } catch (const std::exception& thrown) {
        cause = thrown.what();
    }
    try {
        return took() ? Outcome::Committed : Outcome::Failed;
    } catch (const std::exception&) {
        return Outcome::Failed;
    }
}

// Removes a store's log and shared-memory files left at `path` once its database went, in
// the folder the root proves (openFolderOf).
void removeStoreCompanions(const std::string& path) {
    const int folder = openFolderOf(path);
    if (folder < 0) return;
    const std::string name = path.substr(path.rfind('/') + 1);
    struct stat info {};
    if (::fstatat(folder, name.c_str(), &info, AT_SYMLINK_NOFOLLOW) != 0 && errno == ENOENT)
        for (const char* companion : {"-wal", "-shm", "-readers", "-journal"})
            ::unlinkat(folder, (name + companion).c_str(), 0);
    ::close(folder);
}

// Removes what a delete left once the entry's removal is committed: a store's companion
// files at `path` first, the data at `aside` last (while they are there, the next user
// of the name knows what to finish). 0, or the errno of the failure.
int removeLeftData(const std::string& path, const std::string& aside) {
    removeStoreCompanions(path);
    return removeDataError(aside);
}

// `error` of a use of `at`, with its owner and its folder's sticky bit where they forbid it.
std::string refusalAt(const std::string& at, int error, const char* act) {
    const std::string sticky = error == EPERM || error == EACCES ? stickyFolderRefusal(at, act) : "";
    return std::string(std::strerror(error)) + (sticky.empty() ? "" : ": " + sticky);
}

// What lies at a data set's name, opened (O_PATH, never through a link) in the folder the root
// proves, so that what is decided of it is decided of the very file or folder moved aside.
class DataAtName {
public:
    explicit DataAtName(const std::string& path) : path_(path), folder_(openFolderOf(path)) {
        if (folder_ >= 0)
            fd_ = ::openat(folder_, path.substr(path.rfind('/') + 1).c_str(), O_PATH | O_NOFOLLOW | O_CLOEXEC);
        if (fd_ >= 0 && ::fstat(fd_, &info_) != 0) {
            ::close(fd_);
            fd_ = -1;
        }
    }
    ~DataAtName() {
        if (fd_ >= 0) ::close(fd_);
        if (folder_ >= 0) ::close(folder_);
    }
    DataAtName(const DataAtName&) = delete;
    DataAtName& operator=(const DataAtName&) = delete;

    bool there() const { return fd_ >= 0 || (folder_ >= 0 && somethingAt(path_)); }
    // Why this user may not delete it: another user's in a folder with the sticky bit is kept
    // to its owner, whoever owns the folder. Empty when he may.
    std::string deleteRefusal() const {
        return fd_ < 0 ? "" : stickyFolderRefusal(info_, folder_, folderOf(path_), "delete");
    }
    // Marks it as the data at its path (markAside): false with errno when it cannot be.
    bool mark() const {
        if (fd_ < 0) return markAside(path_, path_);
        return markAside(fd_, path_);
    }
    // Renames it to `to`, a name in its folder, unless that is taken: 0 or the errno.
    int moveTo(const std::string& to) const { return folder_ < 0 ? renameBeside(path_, to) : renameIn(folder_, path_, to); }

private:
    std::string path_;
    int folder_ = -1;
    int fd_ = -1;
    struct stat info_ {};
};

// What settling a name found: why the define or delete of it cannot go on (empty when it
// can), and the aside it makes or puts its data at.
struct Settled {
    std::string failure;
    std::string aside;
};

// Settles what defines or deletes of dsname that ended left, the name's lock held: with its
// entry, data proved aside are put in place while none are there; without it, they are
// removed. What does not prove itself is kept and named, and so is what this user may not
// remove; the next define or delete of the name then uses an aside no one foresees.
Settled settleName(const std::string& dsname, const std::optional<CatalogEntry>& entry) {
    const std::string path = entry ? dataSetPath(*entry) : ownDataPath(dsname);
    const std::string usual = asidePath(path);
    bool missing = entry && !somethingAt(path);
    // What the making of data aside left beside it goes too.
    removeLeftoverFoldersBeside(usual);
    Settled settled;
    const std::vector<Aside> found = asidesOf(path, missing);
    for (const Aside& aside : found) {
        if (aside.at != usual) removeLeftoverFoldersBeside(aside.at);
        const std::string left = dsname + ": the data a stopped define or delete left at " + aside.at;
        if (aside.kind == Aside::Kind::Foreign) {
            runTimeMessage("TAVIX: " + dsname + ": " + foreignAside(aside));
        } else if (!entry && !stickyFolderRefusal(aside.at, "remove").empty()) {
            // Its mark proves nothing another member could have forged: kept, never emptied.
            runTimeMessage("TAVIX: " + dsname + ": " + keptByStickyBit(aside));
        } else if (!entry) {
            const int error = removeLeftData(path, aside.at);
            if (error == EPERM || error == EACCES)
                runTimeMessage("TAVIX: " + left + " cannot be removed: " + refusalAt(aside.at, error, "remove") +
                               ": kept");
            else if (error != 0)
                return {left + " cannot be removed: " + std::strerror(error), ""};
        } else if (missing) {
            if (const int error = renameBeside(aside.at, path); error != 0)
                return {left + " cannot be put in place at " + path + ": " + refusalAt(aside.at, error, "move") +
                            "; both are kept",
                        ""};
            missing = false;
        } else {
            runTimeMessage("TAVIX: " + left + " are not put in place: its data are there; both are kept");
        }
    }
    // The usual aside, unless what was found there is there still.
    const bool taken = std::any_of(found.begin(), found.end(), [&](const Aside& aside) { return aside.at == usual; }) &&
                       asideAt(usual, path).kind != Aside::Kind::None;
    settled.aside = taken ? unforeseenAsidePath(path) : usual;
    return settled;
}

// Why a change in `folder` is not known to be durable.
std::string unsynced(const std::string& folder, int error) {
    return "cannot sync the folder " + folder + ": " + std::strerror(error);
}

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
    const StopSignalsHeld held;  // a stop waits for the name to be settled
    CatalogStore& catalog = processCatalog();
    const std::string path = dataSetPath(entry);
    const Settled settled = settleName(entry.dsname, catalog.find(entry.dsname));
    if (!settled.failure.empty()) return refused(VEXA_ERR_IO, settled.failure, failure);
    if (catalog.find(entry.dsname)) return VEXA_ERR_EXISTS;
    if (const int error = makeFolders(folderOf(path)); error != 0)
        return refused(VEXA_ERR_IO, entry.dsname + ": cannot create its data " + path + ": " + std::strerror(error),
                       failure);
    // The volume's folder marked as this root's: a member reaching it through a link another
    // made (the volume kept on another disk) defines there too.
    markDataSetData(folderOf(path));
    if (const std::string there = dataInTheWay(path); !there.empty())
        return refused(VEXA_ERR_IO, inTheWay(entry.dsname, there), failure);
    // The data are made aside, the entry committed, then the data put in place: a
    // define that ends between leaves what the next user of the name settles.
    std::string aside = settled.aside;
    std::string reason;
    int made = createData(entry, path, aside, reason);
    if (made == EEXIST && aside == asidePath(path))  // taken meanwhile
        made = createData(entry, path, aside = unforeseenAsidePath(path), reason);
    if (made != 0) return refused(VEXA_ERR_IO, reason, failure);
    if (const int error = syncFolderOf(path); error != 0) {
        removeLeftData(path, aside);
        return refused(VEXA_ERR_IO, entry.dsname + ": " + unsynced(folderOf(path), error) + "; not defined", failure);
    }
    std::string cause;
    const Outcome added = changeCatalog([&] { return catalog.add(entry); },
                                        [&] { return catalog.find(entry.dsname).has_value(); }, cause);
    if (added != Outcome::Committed) {
        removeLeftData(path, aside);
        if (added == Outcome::Refused) return VEXA_ERR_EXISTS;
        return refused(VEXA_ERR_IO, entry.dsname + ": " + cause, failure);
    }
    if (const int error = renameBeside(aside, path); error != 0)
        return refused(VEXA_ERR_IO, entry.dsname + ": cannot put its data in place at " + path + ": " +
                                        std::strerror(error) + "; the next use of the name does",
                       failure);
    return 0;
}

int deleteDataSet(const std::string& dsname, std::string* failure, std::string* leftover, std::string* leftAlone) {
    const NameLock lock(dsname);
    if (lock.result() != 0) return refused(lock.result(), lock.failure(), failure);
    const StopSignalsHeld held;  // a stop waits for the name to be settled
    CatalogStore& catalog = processCatalog();
    // Whatever numbers the entry holds: a delete uses only where its data lie.
    const std::optional<CatalogEntry> entry = catalog.find(dsname, EntryNumbers::Unread);
    const std::optional<std::string> proved = entry ? provedDataSetPath(*entry) : std::nullopt;
    const auto gone = [&] { return !catalog.find(dsname, EntryNumbers::Unread).has_value(); };
    if (entry && leftAlone != nullptr && !proved) {
        std::string cause;
        const Outcome removed = changeCatalog([&] { return catalog.remove(dsname); }, gone, cause);
        if (removed == Outcome::Refused) return VEXA_ERR_NOT_CATALOGED;
        if (removed != Outcome::Committed) return refused(VEXA_ERR_IO, dsname + ": " + cause + "; it stays cataloged", failure);
        *leftAlone = entry->dataPath;
        return 0;
    }
    const Settled settled = settleName(dsname, entry);
    if (!settled.failure.empty()) return refused(VEXA_ERR_IO, settled.failure, failure);
    const std::string path = entry ? (proved ? *proved : dataSetPath(*entry)) : ownDataPath(dsname);
    if (!entry && dataInTheWay(path).empty()) return VEXA_ERR_NOT_CATALOGED;
    const DataAtName data(path);
    if (const std::string cause = data.deleteRefusal(); !cause.empty())
        return refused(VEXA_ERR_IO, dsname + ": cannot delete it: " + cause, failure);
    if (!entry) {
        if (const int error = removeDataError(path); error != 0)
            return refused(VEXA_ERR_IO, dsname + ": cannot remove its data " + path + ": " + std::strerror(error),
                           failure);
        if (leftover != nullptr) *leftover = path;
        return 0;
    }
    // The data are put aside, the entry's removal committed, then the data removed: a
    // delete that ends between leaves what the next user of the name settles.
    std::string aside = settled.aside;
    const bool there = data.there();
    if (there) {
        // Proved aside from its first instant: marked before it is moved.
        if (!data.mark())
            return refused(VEXA_ERR_IO, dsname + ": cannot delete it: " + notSetAside(path, errno), failure);
        int error = data.moveTo(aside);
        if (error == EEXIST && aside == asidePath(path))  // taken meanwhile
            error = data.moveTo(aside = unforeseenAsidePath(path));
        if (error != 0)
            return refused(VEXA_ERR_IO, dsname + ": cannot remove its data " + path + ": " + std::strerror(error),
                           failure);
        if (const int error = syncFolderOf(path); error != 0) {
            const bool back = renameBeside(aside, path) == 0;
            return refused(VEXA_ERR_IO,
                           dsname + ": " + unsynced(folderOf(path), error) + "; it stays cataloged, its data " +
                               (back ? "kept" : "put aside at " + aside + ", which the next use of the name puts back"),
                           failure);
        }
    }
    std::string cause;
    const Outcome removed = changeCatalog([&] { return catalog.remove(dsname); }, gone, cause);
    if (removed != Outcome::Committed) {
        if (there) renameBeside(aside, path);
        if (removed == Outcome::Refused) return VEXA_ERR_NOT_CATALOGED;
        return refused(VEXA_ERR_IO, dsname + ": " + cause + "; it stays cataloged, its data kept", failure);
    }
    if (const int error = removeLeftData(path, aside); error != 0)
        return refused(VEXA_ERR_IO, dsname + ": uncataloged, but its data put aside at " + aside +
                                        " cannot be removed: " + std::strerror(error) +
                                        "; the next use of the name removes them",
                       failure);
    return 0;
}

std::string settleDataSet(const std::string& dsname) {
    const NameLock lock(dsname);
    if (lock.result() != 0) return lock.failure();
    const StopSignalsHeld held;
    return settleName(dsname, processCatalog().find(dsname)).failure;
}

std::optional<CatalogEntry> findDataSet(const std::string& dsname) {
    std::optional<CatalogEntry> entry = processCatalog().find(dsname);
    const std::string path = entry ? dataSetPath(*entry) : ownDataPath(dsname);
    if (entry ? somethingAt(path) : asideAt(asidePath(path), path).kind == Aside::Kind::None) return entry;
    if (const std::string kept = settleDataSet(dsname); !kept.empty()) runTimeMessage("TAVIX: " + kept);
    return processCatalog().find(dsname);
}

void settleEveryName() {
    const std::string volume = dataSetRoot() + "/volumes/" + kRootVolser;
    for (const std::string& name : namesAsideIn(volume))
        if (isValidDataSetName(name) && upperName(name) == name)
            if (const std::string kept = settleDataSet(name); !kept.empty()) runTimeMessage("TAVIX: " + kept);
}

int catalogedAlready(const std::string& ddname, const std::string& dsname) {
    runTimeMessage("TAVIX: DD " + ddname + ": data set " + dsname +
                   " is cataloged already: a re-run uses DISP=OLD or MOD, or deletes it first (tavixds delete " +
                   dsname + ")");
    return VEXA_ERR_EXISTS;
}

int removeDataError(const std::string& path) {
    // In the folder the root proves, by descriptors: never through a link put on the way.
    const int folder = openFolderOf(path);
    if (folder < 0) return errno == ENOENT ? 0 : errno;
    const std::string name = path.substr(path.rfind('/') + 1);
    int error = removeTreeAt(folder, name);
    // Temporaries that stopped writers left beside the data go too.
    removeLeftoverTemporariesAt(folder, path);
    // The journal files of a record store go with it ("-readers" held the open-store marks
    // of earlier versions).
    for (const char* companion : {"-wal", "-shm", "-readers"})
        if (const int failed = removeTreeAt(folder, name + companion); failed != 0 && error == 0) error = failed;
    ::close(folder);
    return error;
}

bool removeData(const std::string& path) { return removeDataError(path) == 0; }

} // namespace tavix::host
