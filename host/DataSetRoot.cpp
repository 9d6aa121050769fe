#include "host/DataSetRoot.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <memory>
#include <stdexcept>
#include <unistd.h>
#include <vector>

#include "common/files/DataSetMark.h"
#include "common/files/DataSetRootPath.h"
#include "common/files/LockFile.h"

namespace tavix::host {

namespace {

// A connection a forked child inherited: kept, never used nor closed there
// (SQLite forbids both), and still reachable so that it is no leak.
void keepInherited(std::unique_ptr<CatalogStore> store) {
    static auto* inherited = new std::vector<CatalogStore*>;
    inherited->push_back(store.release());
}

// The process's catalog and the process that opened it; a forked child opens
// its own.
struct ProcessCatalog {
    std::unique_ptr<CatalogStore> store;
    pid_t owner = 0;

    ~ProcessCatalog() {
        if (store && owner != getpid()) keepInherited(std::move(store));
    }
};

ProcessCatalog& processCatalogSlot() {
    static ProcessCatalog catalog;
    return catalog;
}

} // namespace

std::string dataSetRoot() {
    std::string failure;
    const std::string root = tavix::makeDataSetRoot(failure);
    if (root.empty()) throw std::runtime_error(failure);
    tavix::makeLockFolder(root);
    return root;
}

std::string newDataPath(const std::string& dsname) { return std::string("volumes/") + kRootVolser + "/" + dsname; }

std::optional<std::string> provedDataSetPath(const CatalogEntry& entry) {
    const std::string root = dataSetRoot();
    if (!tavix::liesBeneathDataSetRoot(root, entry.dataPath)) return std::nullopt;
    return root + "/" + entry.dataPath;
}

bool dataLieUnderRoot(const CatalogEntry& entry) { return provedDataSetPath(entry).has_value(); }

std::string dataSetPath(const CatalogEntry& entry) {
    std::optional<std::string> path = provedDataSetPath(entry);
    if (!path) {
        // The link another user made that leads out, when one does.
        const std::string link = tavix::lastProofRefusal();
        throw std::runtime_error("catalog entry of " + entry.dsname + " names data outside the root: " + entry.dataPath +
                                 (link.empty() ? "" : " (" + link + ")"));
    }
    return std::move(*path);
}

std::optional<FileKey> provedDataSetFile(const std::string& path, const std::string& what) {
    // The root is there: the path was spelt from it.
    const std::string root = tavix::dataSetRootPath() + "/";
    if (!path.starts_with(root)) return std::nullopt;
    const std::string name = path.substr(root.size());
    const std::optional<FileKey> proved = tavix::provedDataSetData(root, name);
    if (proved) return proved;
    throw std::runtime_error(what + " " + path + ": " + notProvedCause(errno));
}

int openDataSetFolder(const std::string& path) {
    constexpr int kFolder = O_RDONLY | O_DIRECTORY | O_CLOEXEC;
    const std::string root = tavix::dataSetRootPath() + "/";
    if (!path.starts_with(root)) return ::open(path.c_str(), kFolder | O_NOFOLLOW);
    const int proved = tavix::openProvedDataSetData(root, path.substr(root.size()));
    if (proved < 0) return -1;
    // The very folder proved, now open for its names.
    const int fd = ::openat(proved, ".", kFolder);
    const int error = errno;
    ::close(proved);
    errno = error;
    return fd;
}

int openFolderOf(const std::string& path) { return tavix::openProvedFolderOf(path); }

CatalogStore& processCatalog() {
    ProcessCatalog& catalog = processCatalogSlot();
    if (catalog.store && catalog.owner != getpid()) keepInherited(std::move(catalog.store));
    if (!catalog.store) {
        const std::string root = dataSetRoot();
        catalog.store = openSqliteCatalog(root);
        catalog.owner = getpid();
        tavix::markDataSetData(root + "/catalog.db");  // known by any other name it is given
    }
    return *catalog.store;
}

void resetProcessCatalog() { processCatalogSlot().store.reset(); }

} // namespace tavix::host
