#include "host/store/FrameWriteVfs.h"

#include <fcntl.h>
#include <sqlite3.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <new>
#include <optional>
#include <string>
#include <string_view>
#include <sys/stat.h>

#include "common/files/CreationMode.h"
#include "common/files/DataSetRootPath.h"
#include "common/files/FileIdentity.h"
#include "common/files/WriteBackPace.h"

namespace tavix::host {

// What the main database opened on this thread must be (ExpectedMainFile), while SQLite
// opens it and the files beside it.
struct ProvedStore {
    const FileKey* key;
    const FolderEntry* folder;  // the folder proved, with the main file's name in it
    bool linked;                // that name is a link (the user's, to data kept elsewhere), found at its open
    std::string mainPath;       // the name SQLite opened the main file by
};

namespace {

// A frame's header in the log (the log's own header is 32 bytes).
constexpr int kFrameHeader = 24;

// Log bytes written before the kernel is asked to start writing them back.
constexpr std::size_t kWritebackStep = std::size_t{1} << 20;

// Laid out by SQLite in szOsFile bytes: this, then the default VFS's file.
struct File {
    sqlite3_file base;
    sqlite3_file* real;
    bool log;
    int held;  // bytes of `header` not yet written, at heldAt
    sqlite3_int64 heldAt;
    unsigned char header[kFrameHeader];
    unsigned char* joined;  // a header and the page after it
    int joinedSize;
    WriteBackPace writeback;  // of the log (its own descriptor); none for other files
    const char* newLog;       // a log this open made or found, whose folder its first sync syncs
    int folder;               // that folder, held open (-1: opened by its name at the sync)
    const char* mainName;     // a main database's name (SQLite keeps it until the close)
};

constexpr int kFileSize = (sizeof(File) + 7) / 8 * 8;

File* fileOf(sqlite3_file* file) { return reinterpret_cast<File*>(file); }
sqlite3_file* realOf(sqlite3_file* file) { return fileOf(file)->real; }
sqlite3_vfs* realVfs(sqlite3_vfs* vfs) { return static_cast<sqlite3_vfs*>(vfs->pAppData); }

thread_local int lastError = 0;

thread_local ProvedStore* provedStore = nullptr;
thread_local bool checkingMain = false;
thread_local bool mainReplaced = false;

// The default VFS's open, and the one put in its place: while a proved database opens, the
// main file and the files SQLite keeps beside it (log, shared memory, journal) are opened in
// the folder proved, never through a link, and the main file is refused when it is not the
// file proved.
using OpenCall = int (*)(const char*, int, int);
OpenCall systemOpen = nullptr;

// The suffix of `path` when it names the proved main file ("") or a file beside it; none else.
std::optional<std::string_view> besideMain(const ProvedStore& store, std::string_view path) {
    if (store.mainPath.empty() || !path.starts_with(store.mainPath)) return std::nullopt;
    const std::string_view suffix = path.substr(store.mainPath.size());
    if (suffix.empty() || suffix == "-wal" || suffix == "-shm" || suffix == "-journal") return suffix;
    return std::nullopt;
}

// Opens the proved main file's name with `suffix` in its folder, never through a link (a main
// file reached through the user's link: the name SQLite gives, its last part not followed).
int openBeside(const ProvedStore& store, const char* path, std::string_view suffix, int flags, int mode) {
    if (store.linked) return systemOpen(path, flags | O_NOFOLLOW, mode);
    const std::string name = store.folder->name() + std::string(suffix);
    return ::openat(store.folder->folder(), name.c_str(), flags | O_NOFOLLOW | O_CLOEXEC, mode);
}

int checkedOpen(const char* path, int flags, int mode) {
    ProvedStore* store = provedStore;
    if (store == nullptr) return systemOpen(path, flags, mode);
    if (!checkingMain) {
        const std::optional<std::string_view> suffix = besideMain(*store, path);
        return suffix ? openBeside(*store, path, *suffix, flags, mode) : systemOpen(path, flags, mode);
    }
    int fd = openBeside(*store, path, "", flags, mode);
    // A main file's name that is a link: the file the root proves at it, opened again by its descriptor.
    if (fd < 0 && errno == ELOOP) {
        store->linked = true;
        fd = openProvedFile(store->folder->path(), flags);
    }
    struct stat info {};
    if (fd >= 0 && ::fstat(fd, &info) == 0 && keyOf(info) == *store->key) {
        store->mainPath = path;
        return fd;
    }
    if (fd >= 0) ::close(fd);
    mainReplaced = true;
    errno = ESTALE;
    return -1;
}

// Where the proved store's main file or a file beside it (`path`, as SQLite names it) lies:
// in the folder proved; any other file as its path leads.
// The proved folder (held by the store, not to be closed) and the name in it of the proved
// store's main file or a file beside it (`path`, as SQLite names it); -1 for any other file.
int provedFolderOf(const std::string& path, std::string& name) {
    const ProvedStore* store = provedStore;
    const std::optional<std::string_view> suffix = store != nullptr && !store->linked ? besideMain(*store, path)
                                                                                      : std::nullopt;
    if (!suffix) return -1;
    name = store->folder->name() + std::string(*suffix);
    return store->folder->folder();
}

FolderEntry entryOf(const std::string& path) {
    std::string name;
    const int folder = provedFolderOf(path, name);
    if (folder < 0) return FolderEntry(path);
    return FolderEntry(::fcntl(folder, F_DUPFD_CLOEXEC, 0), name, path);
}

// stat of `path`, in the proved folder when it lies there (a link there is not followed).
int statOf(const std::string& path, struct stat& info) {
    std::string name;
    const int folder = provedFolderOf(path, name);
    return folder < 0 ? ::stat(path.c_str(), &info) : ::fstatat(folder, name.c_str(), &info, AT_SYMLINK_NOFOLLOW);
}

// Opens `path` for reading, in the proved folder when it lies there, never through a link at its name.
int openForReading(const std::string& path) {
    std::string name;
    const int folder = provedFolderOf(path, name);
    return folder < 0 ? ::open(path.c_str(), O_RDONLY | O_CLOEXEC)
                      : ::openat(folder, name.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
}

// A failed call's errno is kept for lastFileError().
int noted(int rc) {
    if (rc != SQLITE_OK && errno != 0) lastError = errno;
    return rc;
}

int realWrite(File* file, const void* data, int amount, sqlite3_int64 offset) {
    errno = 0;
    return noted(file->real->pMethods->xWrite(file->real, data, amount, offset));
}

int flush(File* file) {
    if (file->held == 0) return SQLITE_OK;
    const int size = file->held;
    file->held = 0;
    return realWrite(file, file->header, size, file->heldAt);
}

int writeJoined(File* file, const void* data, int amount) {
    const int size = file->held + amount;
    if (size > file->joinedSize) {
        auto* grown = static_cast<unsigned char*>(std::realloc(file->joined, static_cast<std::size_t>(size)));
        if (grown == nullptr) return flush(file) == SQLITE_OK ? SQLITE_NOMEM : SQLITE_IOERR_WRITE;
        file->joined = grown;
        file->joinedSize = size;
    }
    std::memcpy(file->joined, file->header, static_cast<std::size_t>(file->held));
    std::memcpy(file->joined + file->held, data, static_cast<std::size_t>(amount));
    file->held = 0;
    const int rc = realWrite(file, file->joined, size, file->heldAt);
    // A checkpoint syncs the log; pages whose write-back has already begun make
    // that sync short, and the disk works while the step goes on.
    if (rc == SQLITE_OK) file->writeback.wrote(static_cast<std::size_t>(size));
    return rc;
}

int writeFile(sqlite3_file* handle, const void* data, int amount, sqlite3_int64 offset) {
    File* file = fileOf(handle);
    if (file->held != 0) {
        if (offset == file->heldAt + file->held) return writeJoined(file, data, amount);
        if (const int rc = flush(file); rc != SQLITE_OK) return rc;
    }
    if (file->log && amount == kFrameHeader) {
        std::memcpy(file->header, data, kFrameHeader);
        file->held = kFrameHeader;
        file->heldAt = offset;
        return SQLITE_OK;
    }
    return realWrite(file, data, amount, offset);
}

int closeFile(sqlite3_file* handle) {
    File* file = fileOf(handle);
    const int flushed = flush(file);
    const int rc = file->real->pMethods->xClose(file->real);
    std::free(file->joined);
    file->joined = nullptr;
    if (file->writeback.fd >= 0) ::close(file->writeback.fd);
    file->writeback = {};
    if (file->folder >= 0) ::close(file->folder);
    file->folder = -1;
    return flushed != SQLITE_OK ? flushed : rc;
}

// Every other method writes a held header first, then does what the default
// VFS does.
template <auto Method, typename... Args>
int flushed(sqlite3_file* handle, Args... args) {
    if (const int rc = flush(fileOf(handle)); rc != SQLITE_OK) return rc;
    sqlite3_file* real = realOf(handle);
    errno = 0;
    return noted((real->pMethods->*Method)(real, args...));
}

int sectorSize(sqlite3_file* handle) {
    sqlite3_file* real = realOf(handle);
    return real->pMethods->xSectorSize(real);
}

int deviceCharacteristics(sqlite3_file* handle) {
    sqlite3_file* real = realOf(handle);
    return real->pMethods->xDeviceCharacteristics(real);
}

void shmBarrier(sqlite3_file* handle) {
    sqlite3_file* real = realOf(handle);
    real->pMethods->xShmBarrier(real);
}

// SQLite syncs the folder of a log it makes at the log's first sync and ignores a failure;
// here the log is made first (makeCompanions), its folder synced in the same place, and a
// failure fails the sync, so that a change whose log may not last is never reported done.
int syncFile(sqlite3_file* handle, int flags) {
    File* file = fileOf(handle);
    int rc = flushed<&sqlite3_io_methods::xSync, int>(handle, flags);
    if (rc != SQLITE_OK || file->newLog == nullptr) return rc;
    const std::string_view log(file->newLog);
    file->newLog = nullptr;
    const std::size_t slash = log.rfind('/');
    const std::string folder(slash == std::string_view::npos ? "." : slash == 0 ? "/" : log.substr(0, slash));
    const int fd = file->folder >= 0 ? ::openat(file->folder, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC)
                                     : ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return SQLITE_OK;  // as SQLite: a folder that cannot be opened is not synced
    if (::fdatasync(fd) != 0 && errno != EINVAL) {
        lastError = errno;
        rc = SQLITE_IOERR_DIR_FSYNC;
    }
    ::close(fd);
    return rc;
}

// Whether the log and shared-memory file of the database `name` stay when its last connection
// closes: while the log is a file of the database's owner (made by its define, or by his open of
// a store an earlier version made), kept for good, emptied, so that no other member can put
// anything at their names while the database is there (in a folder with the sticky bit he may
// not remove them). A log another member made is removed, as SQLite does, by its maker.
bool keepsCompanions(const char* name) {
    struct stat database {}, log {};
    return ::stat(name, &database) == 0 && ::lstat((std::string(name) + "-wal").c_str(), &log) == 0 &&
           S_ISREG(log.st_mode) && log.st_uid == database.st_uid;
}

// SQLite asks the main database file, closing its last connection, whether the log persists.
int fileControl(sqlite3_file* handle, int op, void* arg) {
    const File* file = fileOf(handle);
    if (op == SQLITE_FCNTL_PERSIST_WAL && file->mainName != nullptr && *static_cast<int*>(arg) < 0) {
        *static_cast<int*>(arg) = keepsCompanions(file->mainName) ? 1 : 0;
        return SQLITE_OK;
    }
    return flushed<&sqlite3_io_methods::xFileControl, int, void*>(handle, op, arg);
}

const sqlite3_io_methods kMethods = {
    3,
    closeFile,
    flushed<&sqlite3_io_methods::xRead, void*, int, sqlite3_int64>,
    writeFile,
    flushed<&sqlite3_io_methods::xTruncate, sqlite3_int64>,
    syncFile,
    flushed<&sqlite3_io_methods::xFileSize, sqlite3_int64*>,
    flushed<&sqlite3_io_methods::xLock, int>,
    flushed<&sqlite3_io_methods::xUnlock, int>,
    flushed<&sqlite3_io_methods::xCheckReservedLock, int*>,
    fileControl,
    sectorSize,
    deviceCharacteristics,
    flushed<&sqlite3_io_methods::xShmMap, int, int, int, void volatile**>,
    flushed<&sqlite3_io_methods::xShmLock, int, int, int>,
    shmBarrier,
    flushed<&sqlite3_io_methods::xShmUnmap, int>,
    flushed<&sqlite3_io_methods::xFetch, sqlite3_int64, int, void**>,
    flushed<&sqlite3_io_methods::xUnfetch, sqlite3_int64, void*>,
};

// SQLite makes a database's log and shared-memory file with the opener's umask and only
// then gives them the database's mode, so that another member of a shared root would be
// refused them meanwhile: made first here with that mode, private until they have it, never
// over what is there (a store's define made them already; a store an earlier version made
// gets them at its open). True when the log is at its name, made here or there already.
bool makeCompanions(const char* log) {
    const std::string_view name(log);
    if (!name.ends_with("-wal")) return false;
    const std::string database(name.substr(0, name.size() - 4));
    struct stat info {};
    if (statOf(database, info) != 0 || !S_ISREG(info.st_mode)) return false;
    bool there = false;
    for (const char* suffix : {"-wal", "-shm"}) {
        const FolderEntry entry = entryOf(database + suffix);
        struct stat found {};
        // SQLite names any failure.
        const bool thereNow =
            entry.opened() && (::fstatat(entry.folder(), entry.name().c_str(), &found, AT_SYMLINK_NOFOLLOW) == 0 ||
                               makeFileWithMode(entry, info.st_mode & 0777) == 0);
        there = there || (thereNow && std::string_view(suffix) == "-wal");
    }
    return there;
}

int openFile(sqlite3_vfs* vfs, sqlite3_filename name, sqlite3_file* handle, int flags, int* outFlags) {
    const bool newLog =
        (flags & SQLITE_OPEN_WAL) != 0 && (flags & SQLITE_OPEN_CREATE) != 0 && name != nullptr && makeCompanions(name);
    // A log made here, or kept beside its database (made by another open that may not have
    // synced its folder yet), is opened as one that is there: its folder is synced by syncFile,
    // never by SQLite's sync of a log it made (which ignores a failure).
    if (newLog) flags &= ~SQLITE_OPEN_CREATE;
    File* file = new (handle) File{};
    file->newLog = newLog ? name : nullptr;
    file->folder = -1;
    std::string logName;
    if (const int folder = newLog ? provedFolderOf(name, logName) : -1; folder >= 0)
        file->folder = ::fcntl(folder, F_DUPFD_CLOEXEC, 0);
    file->real = reinterpret_cast<sqlite3_file*>(reinterpret_cast<char*>(handle) + kFileSize);
    file->log = (flags & SQLITE_OPEN_WAL) != 0;
    file->mainName = (flags & SQLITE_OPEN_MAIN_DB) != 0 ? name : nullptr;
    sqlite3_vfs* real = realVfs(vfs);
    checkingMain = (flags & SQLITE_OPEN_MAIN_DB) != 0;
    const int rc = real->xOpen(real, name, file->real, flags, outFlags);
    checkingMain = false;
    // Without the default file's methods SQLite calls none of ours either.
    if (file->real->pMethods != nullptr && file->real->pMethods->iVersion >= 3) {
        file->base.pMethods = &kMethods;
        if (file->log && rc == SQLITE_OK && name != nullptr)
            file->writeback = {openForReading(name), kWritebackStep};
    } else if (file->real->pMethods != nullptr) {
        file->real->pMethods->xClose(file->real);
        return SQLITE_CANTOPEN;
    }
    return rc;
}

// Whether the file `name` is there, as SQLite asks: a journal's name holding anything but a
// regular file (a link or FIFO another member put there) holds no journal, since SQLite writes
// none such; it is not played back, nor opened to be looked at.
int accessFile(sqlite3_vfs* vfs, const char* name, int flags, int* there) {
    if (flags == SQLITE_ACCESS_EXISTS && name != nullptr && std::string_view(name).ends_with("-journal")) {
        std::string inFolder;
        const int folder = provedFolderOf(name, inFolder);
        struct stat info {};
        const int found = folder < 0 ? ::lstat(name, &info) : ::fstatat(folder, inFolder.c_str(), &info, AT_SYMLINK_NOFOLLOW);
        if (found == 0 || errno == ENOENT) {
            // As the default VFS says it, an empty journal being none.
            *there = found == 0 && S_ISREG(info.st_mode) && info.st_size > 0;
            return SQLITE_OK;
        }
    }
    return realVfs(vfs)->xAccess(realVfs(vfs), name, flags, there);
}

sqlite3_vfs makeVfs() {
    sqlite3_vfs* real = sqlite3_vfs_find(nullptr);
    sqlite3_vfs vfs = *real;
    vfs.szOsFile = kFileSize + real->szOsFile;
    vfs.zName = "tavix-frames";
    vfs.pAppData = real;
    vfs.pNext = nullptr;
    vfs.xOpen = openFile;
    vfs.xDelete = [](sqlite3_vfs* v, const char* n, int s) { return realVfs(v)->xDelete(realVfs(v), n, s); };
    vfs.xAccess = accessFile;
    vfs.xFullPathname = [](sqlite3_vfs* v, const char* n, int s, char* o) {
        return realVfs(v)->xFullPathname(realVfs(v), n, s, o);
    };
    vfs.xDlOpen = [](sqlite3_vfs* v, const char* n) { return realVfs(v)->xDlOpen(realVfs(v), n); };
    vfs.xDlError = [](sqlite3_vfs* v, int s, char* o) { realVfs(v)->xDlError(realVfs(v), s, o); };
    vfs.xDlSym = [](sqlite3_vfs* v, void* h, const char* n) { return realVfs(v)->xDlSym(realVfs(v), h, n); };
    vfs.xDlClose = [](sqlite3_vfs* v, void* h) { realVfs(v)->xDlClose(realVfs(v), h); };
    vfs.xRandomness = [](sqlite3_vfs* v, int s, char* o) { return realVfs(v)->xRandomness(realVfs(v), s, o); };
    vfs.xSleep = [](sqlite3_vfs* v, int us) { return realVfs(v)->xSleep(realVfs(v), us); };
    vfs.xCurrentTime = [](sqlite3_vfs* v, double* t) { return realVfs(v)->xCurrentTime(realVfs(v), t); };
    vfs.xGetLastError = [](sqlite3_vfs* v, int s, char* o) { return realVfs(v)->xGetLastError(realVfs(v), s, o); };
    if (real->iVersion >= 2 && real->xCurrentTimeInt64 != nullptr)
        vfs.xCurrentTimeInt64 = [](sqlite3_vfs* v, sqlite3_int64* t) {
            return realVfs(v)->xCurrentTimeInt64(realVfs(v), t);
        };
    if (vfs.iVersion > 2) vfs.iVersion = 2;  // no system-call overrides through this VFS
    if (real->iVersion >= 3 && real->xGetSystemCall != nullptr) {
        systemOpen = reinterpret_cast<OpenCall>(real->xGetSystemCall(real, "open"));
        if (systemOpen != nullptr)
            real->xSetSystemCall(real, "open", reinterpret_cast<sqlite3_syscall_ptr>(checkedOpen));
    }
    return vfs;
}

} // namespace

const char* frameWriteVfs() {
    static sqlite3_vfs vfs;
    static std::once_flag registered;
    std::call_once(registered, [] {
        vfs = makeVfs();
        sqlite3_vfs_register(&vfs, 0);
    });
    return vfs.zName;
}

int lastFileError() { return lastError; }

ExpectedMainFile::ExpectedMainFile(const FileKey& file, const FolderEntry& folder) : previous_(provedStore) {
    provedStore = new ProvedStore{&file, &folder, false, ""};
    mainReplaced = false;
}

ExpectedMainFile::~ExpectedMainFile() {
    delete provedStore;
    provedStore = previous_;
}

bool ExpectedMainFile::replaced() const { return mainReplaced; }

} // namespace tavix::host
