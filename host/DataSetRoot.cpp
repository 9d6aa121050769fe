#include "host/DataSetRoot.h"

#include <cerrno>
#include <cstring>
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

std::string dataSetPath(const CatalogEntry& entry) {
    const std::string root = dataSetRoot();
    if (!tavix::liesBeneathDataSetRoot(root, entry.dataPath))
        throw std::runtime_error("catalog entry of " + entry.dsname + " names data outside the root: " + entry.dataPath);
    return root + "/" + entry.dataPath;
}

std::optional<FileKey> provedDataSetFile(const std::string& path, const std::string& what) {
    const std::string root = dataSetRoot() + "/";
    if (!path.starts_with(root)) return std::nullopt;
    const std::string name = path.substr(root.size());
    const std::optional<FileKey> proved = tavix::provedDataSetData(root, name);
    if (proved) return proved;
    if (tavix::liesBeneathDataSetRoot(root, name)) throw std::runtime_error(what + " " + path + ": " + std::strerror(ENOENT));
    throw std::runtime_error(what + " " + path + ": leads out of the data-set root: not opened");
}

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
