#include "common/files/DataSetRootPath.h"

#include <fcntl.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <mutex>

#include "common/files/CommFile.h"
#include "common/files/CreationMode.h"
#include "common/files/DataSetMark.h"
#include "common/files/OutputPath.h"
#include "common/files/TemporaryFiles.h"

namespace tavix {

namespace {

namespace fs = std::filesystem;

std::string environment(const char* name)
{
    const char* value = std::getenv(name);
    return value != nullptr ? value : "";
}

} // namespace

std::string dataSetRootPath()
{
    if (std::string root = environment("TAVIX_DSROOT"); !root.empty()) {
        return root;
    }
    if (std::string xdg = environment("XDG_DATA_HOME"); !xdg.empty()) {
        return xdg + "/tavix/datasets";
    }
    if (std::string home = environment("HOME"); !home.empty()) {
        return home + "/.local/share/tavix/datasets";
    }
    return "";
}

std::string makeDataSetRoot(std::string& failure)
{
    const std::string root = dataSetRootPath();
    if (root.empty()) {
        failure = kNoDataSetRoot;
        return "";
    }
    if (const int error = makeFolders(root); error != 0) {
        failure = "data-set root " + root + ": " + std::strerror(error);
        return "";
    }
    return root;
}

namespace {

// Where `entry` and `file` (open on `opened`, or -1) lie, by the process's index of the root.
RootName whereInRoot(const FolderEntry* entry, const FileIdentity* file, RootMatch match, int opened)
{
    const std::string root = dataSetRootPath();
    // The process's index, kept for exit hooks: never destroyed.
    static std::mutex mutex;
    static DataSetRootIndex* index = nullptr;
    const std::lock_guard<std::mutex> hold(mutex);
    if (index == nullptr || index->root() != root || !index->current()) {
        delete index;
        index = new DataSetRootIndex(root);
    }
    return index->find(entry, file, match == RootMatch::ByIdentity, opened);
}

} // namespace

RootName whereUnderDataSetRoot(const FolderEntry* entry, const FileIdentity* file, RootMatch match)
{
    return whereInRoot(entry, file, match, -1);
}

RootName whereUnderDataSetRoot(int fd)
{
    const std::optional<FileIdentity> file = identityOf(fd);
    if (!file) {
        return {};
    }
    const FolderEntry entry = entryOfDescriptor(fd);
    return whereInRoot(&entry, &*file, RootMatch::ByIdentity, fd);
}

RootName whereUnderDataSetRoot(const std::string& path, RootMatch match)
{
    const OutputPlace place = outputPlace(path);
    if (place.kind != OutputPlace::Kind::File) {
        const int fd = ::open(place.path.c_str(), O_PATH | O_CLOEXEC);
        if (fd < 0) {
            return {};
        }
        const RootName where = whereUnderDataSetRoot(fd);
        ::close(fd);
        return where;
    }
    const FolderEntry entry(place.path);
    const std::optional<FileIdentity> file = entry.identity();
    return whereUnderDataSetRoot(&entry, file ? &*file : nullptr, match);
}

bool liesUnderDataSetRoot(const std::string& file, RootMatch match)
{
    return !whereUnderDataSetRoot(file, match).name.empty();
}

std::string underDataSetRootCause(const RootName& where, const std::string& shown)
{
    const std::string& name = where.name;
    if (!where.mark.empty()) {
        const std::string marked = where.markOnFolder ? folderOf(shown) : shown;
        return std::string(where.markOnFolder ? "its folder carries" : "it carries") + " the mark of " +
               markedData(where.mark) + " (" + kDataSetMarkAttribute + " " + where.mark +
               "), which only the data-set layer of a root holding it writes; a copy to be written as a host " +
               (where.markOnFolder ? "folder" : "file") + " loses the mark by setfattr -x " +
               kDataSetMarkAttribute + " " + marked;
    }
    if (name.empty()) {
        return "";
    }
    std::error_code error;
    const bool named = name == canonicalName(shown).string() || name == fs::absolute(shown, error).lexically_normal();
    return "it lies under the data-set root " + dataSetRootPath() + (named ? "" : " as " + name);
}

} // namespace tavix
