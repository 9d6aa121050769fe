#include "host/DataSetRoot.h"

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <stdexcept>

namespace tavix::host {

namespace {

std::string environment(const char* name) {
    const char* value = std::getenv(name);
    return value != nullptr ? value : "";
}

std::string rootFromEnvironment() {
    if (std::string root = environment("TAVIX_DSROOT"); !root.empty()) return root;
    if (std::string xdg = environment("XDG_DATA_HOME"); !xdg.empty()) return xdg + "/tavix/datasets";
    if (std::string home = environment("HOME"); !home.empty()) return home + "/.local/share/tavix/datasets";
    throw std::runtime_error("no data-set root: TAVIX_DSROOT, XDG_DATA_HOME and HOME are unset");
}

std::unique_ptr<CatalogStore>& catalogSlot() {
    static std::unique_ptr<CatalogStore> catalog;
    return catalog;
}

} // namespace

std::string dataSetRoot() {
    const std::string root = rootFromEnvironment();
    std::error_code error;
    std::filesystem::create_directories(std::filesystem::path(root) / "locks", error);
    if (error) throw std::runtime_error("data-set root " + root + ": " + error.message());
    return root;
}

std::string newDataPath(const std::string& dsname) { return std::string("volumes/") + kRootVolser + "/" + dsname; }

std::string dataSetPath(const CatalogEntry& entry) { return dataSetRoot() + "/" + entry.dataPath; }

CatalogStore& processCatalog() {
    std::unique_ptr<CatalogStore>& catalog = catalogSlot();
    if (!catalog) catalog = openSqliteCatalog(dataSetRoot());
    return *catalog;
}

void resetProcessCatalog() { catalogSlot().reset(); }

} // namespace tavix::host
