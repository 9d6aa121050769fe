#include "host/store/CatalogExtensionRecords.h"

#include <sys/stat.h>

#include <cerrno>
#include <exception>

namespace tavix::host {

namespace {

class CatalogExtensionRecords : public ExtensionRecordStore {
public:
    CatalogExtensionRecords(std::string dsname, std::string (*root)()) : dsname_(std::move(dsname)), root_(root) {}

    int read(int fd, std::string& text) override {
        return use(fd, [&](unsigned long long inode) {
            std::optional<std::string> record = catalog().extensionRecord(dsname_, inode);
            if (!record) return ENODATA;
            text = std::move(*record);
            return 0;
        });
    }
    int write(int fd, const std::string& text) override {
        return use(fd, [&](unsigned long long inode) {
            if (catalog().keepExtensionRecord(dsname_, inode, text)) return 0;
            failure_ = dsname_ + " is not cataloged";
            return ENOENT;
        });
    }
    int remove(int fd) override {
        return use(fd, [&](unsigned long long) {
            catalog().dropExtensionRecord(dsname_);
            return 0;
        });
    }
    std::string failure(int error) const override {
        return failure_.empty() ? ExtensionRecordStore::failure(error) : failure_;
    }

private:
    CatalogStore& catalog() {
        if (!catalog_) catalog_ = openSqliteCatalog(root_());
        return *catalog_;
    }
    // Runs `work` with the inode of the file open on `fd`: its result, or the errno of a
    // failure (EIO for the catalog's, its message kept).
    template <typename Work> int use(int fd, Work work) {
        failure_.clear();
        struct stat info {};
        if (::fstat(fd, &info) != 0) return errno;
        try {
            return work(static_cast<unsigned long long>(info.st_ino));
        } catch (const std::exception& error) {
            failure_ = error.what();
            return EIO;
        }
    }

    std::string dsname_;
    std::string (*root_)();
    std::unique_ptr<CatalogStore> catalog_;
    std::string failure_;  // the last failure's message
};

} // namespace

std::shared_ptr<ExtensionRecordStore> catalogExtensionRecords(std::string dsname, std::string (*root)()) {
    if (dsname.empty()) return nullptr;
    return std::make_shared<CatalogExtensionRecords>(std::move(dsname), root);
}

} // namespace tavix::host
