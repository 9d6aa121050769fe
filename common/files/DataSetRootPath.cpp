#include "common/files/DataSetRootPath.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>

#include <cstdlib>
#include <filesystem>
#include <optional>
#include <vector>

#include "common/files/CommFile.h"
#include "common/files/OutputPath.h"

namespace tavix {

namespace {

namespace fs = std::filesystem;

std::string environment(const char* name)
{
    const char* value = std::getenv(name);
    return value != nullptr ? value : "";
}

// A folder of the root: its name from the root's resolved path, where it really is, and how
// deep files lie in it (a volume holds data sets, a partitioned one a folder of members).
struct RootFolder {
    fs::path named;
    fs::path resolved;
    int depth;
};

// The names in `folder`, "." and ".." left out; none when it cannot be read.
std::vector<std::string> namesIn(const fs::path& folder)
{
    std::vector<std::string> names;
    if (DIR* dir = ::opendir(folder.c_str())) {
        while (const dirent* entry = ::readdir(dir)) {
            const std::string name = entry->d_name;
            if (name != "." && name != "..") {
                names.push_back(name);
            }
        }
        ::closedir(dir);
    }
    return names;
}

// The root, its volumes folder and its volume folders, each resolved on its own.
std::vector<RootFolder> rootFolders(const std::string& root)
{
    const fs::path named = canonicalName(root);
    std::vector<RootFolder> folders{{named, named, 1}};
    const fs::path volumes = named / "volumes";
    std::error_code error;
    if (!fs::is_directory(volumes, error)) {
        return folders;
    }
    folders.push_back({volumes, canonicalName(volumes), 1});
    for (const std::string& volume : namesIn(volumes)) {
        if (fs::is_directory(volumes / volume, error)) {
            folders.push_back({volumes / volume, canonicalName(volumes / volume), 2});
        }
    }
    return folders;
}

// The name, relative to `folder`, of the regular file `file` describes: an entry of the folder
// or, `depth` 2, of one of its subfolders.
std::optional<fs::path> nameOfFileIn(const fs::path& folder, const struct stat& file, int depth)
{
    for (const std::string& name : namesIn(folder)) {
        struct stat entry {};
        if (::lstat((folder / name).c_str(), &entry) != 0) {
            continue;
        }
        if (S_ISREG(entry.st_mode) && entry.st_dev == file.st_dev && entry.st_ino == file.st_ino) {
            return fs::path(name);
        }
        if (S_ISDIR(entry.st_mode) && depth > 1) {
            if (std::optional<fs::path> inner = nameOfFileIn(folder / name, file, depth - 1)) {
                return name / *inner;
            }
        }
    }
    return std::nullopt;
}

// The name under the root of `file` by its path, the root's own links resolved.
std::string nameByPath(const std::vector<RootFolder>& folders, const fs::path& file)
{
    for (auto folder = folders.rbegin(); folder != folders.rend(); ++folder) {
        const fs::path relative = file.lexically_relative(folder->resolved);
        if (relative == ".") {
            return folder->named.string();
        }
        if (!relative.empty() && *relative.begin() != "..") {
            return (folder->named / relative).string();
        }
    }
    return "";
}

// The name under the root of a regular file with more than one name, by its device and inode
// (a hard link, made outside the root, to a data set's file or member).
std::string nameByIdentity(const std::vector<RootFolder>& folders, const std::string& file)
{
    struct stat info {};
    if (::stat(file.c_str(), &info) != 0 || !S_ISREG(info.st_mode) || info.st_nlink < 2) {
        return "";
    }
    for (const RootFolder& folder : folders) {
        if (std::optional<fs::path> name = nameOfFileIn(folder.resolved, info, folder.depth)) {
            return (folder.named / *name).string();
        }
    }
    return "";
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

std::string nameUnderDataSetRoot(const std::string& file, RootMatch match)
{
    const std::string root = dataSetRootPath();
    std::error_code error;
    if (root.empty() || !fs::exists(root, error)) {
        return "";
    }
    const std::vector<RootFolder> folders = rootFolders(root);
    const std::string target = outputTarget(file);
    std::string name = nameByPath(folders, canonicalName(target));
    if (name.empty() && match == RootMatch::ByIdentity) {
        name = nameByIdentity(folders, target);
    }
    return name;
}

bool liesUnderDataSetRoot(const std::string& file, RootMatch match)
{
    return !nameUnderDataSetRoot(file, match).empty();
}

std::string underDataSetRootCause(const std::string& file, RootMatch match)
{
    const std::string name = nameUnderDataSetRoot(file, match);
    if (name.empty()) {
        return "";
    }
    const std::string target = outputTarget(file);
    std::error_code error;
    const bool named = name == canonicalName(target).string() || name == fs::absolute(target, error).lexically_normal();
    return "it lies under the data-set root " + dataSetRootPath() + (named ? "" : " as " + name);
}

} // namespace tavix
