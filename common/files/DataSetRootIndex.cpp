#include "common/files/DataSetRootIndex.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <utility>
#include <vector>

#include "common/files/DataSetMark.h"

namespace tavix {

namespace {

// How many ancestors of a folder are looked at for the root.
constexpr int maxDepth = 256;

std::string childName(const std::string& folder, const std::string& name)
{
    return name == "." ? folder : folder + "/" + name;
}

// The last name of the path the kernel gives the descriptor.
std::string lastName(int fd)
{
    const std::string path = pathOfDescriptor(fd);
    return path.substr(path.rfind('/') + 1);
}

unsigned char entryType(mode_t mode)
{
    return S_ISREG(mode) ? DT_REG : S_ISDIR(mode) ? DT_DIR : S_ISLNK(mode) ? DT_LNK : DT_UNKNOWN;
}

// Calls `visit(folder, name, type, key)` for each entry of the readable folder `folder` but
// "." and "..", and closes it: the type is DT_REG, DT_DIR, DT_LNK or another, the key the
// entry's own (a link's, not what it links to).
template <typename Visit>
void eachEntry(int folder, Visit&& visit)
{
    struct stat info {};
    DIR* dir = ::fstat(folder, &info) == 0 ? ::fdopendir(folder) : nullptr;
    if (dir == nullptr) {
        ::close(folder);
        return;
    }
    while (const dirent* entry = ::readdir(dir)) {
        const char* name = entry->d_name;
        if (name[0] == '.' && (name[1] == '\0' || (name[1] == '.' && name[2] == '\0'))) {
            continue;
        }
        FileKey key{info.st_dev, entry->d_ino};
        unsigned char type = entry->d_type;
        if (type == DT_UNKNOWN) {
            struct stat found {};
            if (::fstatat(::dirfd(dir), name, &found, AT_SYMLINK_NOFOLLOW) != 0) {
                continue;
            }
            key = keyOf(found);
            type = entryType(found.st_mode);
        }
        visit(::dirfd(dir), name, type, key);
    }
    ::closedir(dir);
}

bool byFile(const std::pair<FileKey, FileKey>& one, const std::pair<FileKey, FileKey>& other)
{
    return one.first < other.first;
}

} // namespace

DataSetRootIndex::DataSetRootIndex(const std::string& root) : root_(root)
{
    const int fd = ::open(root.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) {
        return;
    }
    struct stat info {};
    resolved_ = pathOfDescriptor(fd);
    if (::fstat(fd, &info) != 0 || resolved_.empty()) {
        ::close(fd);
        return;
    }
    rootKey_ = keyOf(info);
    read(fd, resolved_, Level::Root);
}

bool DataSetRootIndex::current() const
{
    struct stat info {};
    if (::stat(root_.c_str(), &info) != 0 || !S_ISDIR(info.st_mode)) {
        return !rootKey_;
    }
    return rootKey_ && *rootKey_ == keyOf(info);
}

// Reads the folder `folder` (a readable descriptor, closed here) named `name`: its files,
// its links and the folders below it that hold data sets. A volume folder's data sets are
// left for readDataSets until they are wanted.
void DataSetRootIndex::read(int folder, const std::string& name, Level level)
{
    struct stat info {};
    if (::fstat(folder, &info) != 0) {
        ::close(folder);
        return;
    }
    const FileKey key = keyOf(info);
    folders_[key] = {name, level};
    if (level == Level::Volume && !dataSetsRead_) {
        unreadVolumes_.push_back(key);
        ::close(folder);
        return;
    }
    if (level == Level::Volume) {
        volumesRead_.emplace_back(key, info.st_mtim);
    }
    eachEntry(folder, [&](int at, const char* entry, unsigned char type, const FileKey& entryKey) {
        if (type == DT_REG) {
            files_.emplace_back(entryKey, key);
        } else if (type == DT_DIR) {
            readSubfolder(at, entry, name + "/" + entry, level);
        } else if (type == DT_LNK) {
            readLink(at, entry, name + "/" + entry, level);
        }
    });
    filesSorted_ = false;
}

// A folder in a folder of `level`: the root's volumes/, a volume, a partitioned data set.
void DataSetRootIndex::readSubfolder(int folder, const char* entry, const std::string& name, Level level)
{
    if (level == Level::DataSet || (level == Level::Root && std::strcmp(entry, "volumes") != 0)) {
        return;
    }
    const int subfolder = ::openat(folder, entry, O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    struct stat info {};
    if (subfolder < 0) {
        return;
    }
    if (::fstat(subfolder, &info) != 0 || folders_.count(keyOf(info)) != 0) {
        ::close(subfolder); // read already: a link back up
        return;
    }
    read(subfolder, name, static_cast<Level>(static_cast<int>(level) + 1));
}

// The data sets of the volume folders: their files, the partitioned data sets' folders and
// members, and the links to data sets kept elsewhere.
void DataSetRootIndex::readDataSets()
{
    dataSetsRead_ = true;
    for (const FileKey& volume : std::exchange(unreadVolumes_, {})) {
        if (const int fd = openFolder(volume); fd >= 0) {
            const std::string name = folders_.at(volume).name;
            read(fd, name, Level::Volume);
        }
    }
}

// A symbolic link in a folder of `level`: a folder or data set kept elsewhere.
void DataSetRootIndex::readLink(int folder, const char* entry, const std::string& name, Level level)
{
    const int end = ::openat(folder, entry, O_PATH | O_CLOEXEC);
    if (end < 0) {
        return; // leads nowhere
    }
    struct stat info {};
    if (::fstat(end, &info) == 0 && S_ISDIR(info.st_mode)) {
        readSubfolder(folder, entry, name, level);
    } else if (S_ISREG(info.st_mode)) {
        linkedFiles_[keyOf(info)] = name;
        const FolderEntry at(pathOfDescriptor(end));
        if (at.opened()) {
            linkEnds_[{at.folderKey(), at.name()}] = name;
        }
    }
    ::close(end);
}

RootName DataSetRootIndex::find(const FolderEntry* entry, const FileIdentity* file, bool wholeFile, int opened)
{
    if (rootKey_) {
        if (RootName under = placed(entry, file); !under.name.empty()) {
            return under;
        }
    }
    bool unmarkable = false;
    RootName under = marked(entry, file, wholeFile, opened, unmarkable);
    if (!under.name.empty() || !unmarkable || !rootKey_) {
        return under;
    }
    RootName found = fromDataSets(entry, file, wholeFile);
    return found.name.empty() ? under : found;
}

// Where `entry` lies by the mark of its folder (a partitioned data set's folder linked
// elsewhere or bind-mounted), or `file` by its own (a data set's file elsewhere); by name
// only where a data set's link ends at `entry`. A mark of no data set of the root is given
// as such, the file's before its folder's. `unmarkable`: a mark could not be read (a file
// system without extended attributes).
RootName DataSetRootIndex::marked(const FolderEntry* entry, const FileIdentity* file, bool wholeFile, int opened,
                                  bool& unmarkable) const
{
    RootName elsewhere;
    if (entry != nullptr && entry->opened()) {
        const DataSetMark folderMark = dataSetMarkOf(entry->folder());
        unmarkable = folderMark.state == DataSetMark::State::Unreadable;
        if (folderMark.state == DataSetMark::State::Marked && isEntryOf(folderMark.name, entry->folderKey())) {
            return named(childName(resolved_ + "/" + folderMark.name, entry->name()));
        }
        if (folderMark.state == DataSetMark::State::Marked && !markedData(folderMark.name).empty()) {
            elsewhere = {.mark = folderMark.name, .markOnFolder = true};
        }
    }
    if (file == nullptr || (!file->isRegular() && !file->isFolder())) {
        return elsewhere;
    }
    int fd = opened;
    if (fd < 0 && entry != nullptr && entry->opened()) {
        fd = ::openat(entry->folder(), entry->name().c_str(), O_PATH | O_NOFOLLOW | O_CLOEXEC);
    }
    // Not the file that was looked at (replaced meanwhile): its mark is not known.
    const std::optional<FileIdentity> found = fd >= 0 ? identityOf(fd) : std::nullopt;
    const DataSetMark mark = found && found->key == file->key ? dataSetMarkOf(fd)
                                                              : DataSetMark{DataSetMark::State::Unreadable, ""};
    if (fd >= 0 && fd != opened) {
        ::close(fd);
    }
    unmarkable = unmarkable || mark.state == DataSetMark::State::Unreadable;
    if (mark.state != DataSetMark::State::Marked) {
        return elsewhere;
    }
    if (!isEntryOf(mark.name, file->key)) {
        return markedData(mark.name).empty() ? elsewhere : RootName{.mark = mark.name};
    }
    const std::string name = resolved_ + "/" + mark.name;
    if (wholeFile || file->isFolder() || (entry != nullptr && entry->opened() && linksTo(name, *entry))) {
        return named(name);
    }
    return elsewhere;
}

// True when the root's entry `name` (links followed) is the file or folder `key`.
bool DataSetRootIndex::isEntryOf(const std::string& name, const FileKey& key) const
{
    struct stat info {};
    return rootKey_ && ::stat((resolved_ + "/" + name).c_str(), &info) == 0 && keyOf(info) == key;
}

// True when `path`, a name under the root, leads by a symbolic link to `entry`: replacing
// `entry` replaces the data set.
bool DataSetRootIndex::linksTo(const std::string& path, const FolderEntry& entry) const
{
    const int fd = ::open(path.c_str(), O_PATH | O_CLOEXEC);
    if (fd < 0) {
        return false;
    }
    const FolderEntry end(pathOfDescriptor(fd));
    ::close(fd);
    return end.opened() && end.folderKey() == entry.folderKey() && end.name() == entry.name();
}

// Where `entry` or `file` lies, looked up in the volume folders' data sets: for files on a
// file system that keeps no marks.
RootName DataSetRootIndex::fromDataSets(const FolderEntry* entry, const FileIdentity* file, bool wholeFile)
{
    if (dataSetsRead_ && volumesChanged()) {
        *this = DataSetRootIndex(root_);
    }
    if (!dataSetsRead_) {
        readDataSets(); // a partitioned data set's folder may be reached by a bind mount or a link
        if (RootName under = placed(entry, file); !under.name.empty()) {
            return under;
        }
    }
    // A data set's file elsewhere: where a data set links to, or, written itself, any name of
    // a data set's file.
    if (entry != nullptr && entry->opened()) {
        if (const auto link = linkEnds_.find({entry->folderKey(), entry->name()}); link != linkEnds_.end()) {
            return named(link->second);
        }
    }
    if (wholeFile && file != nullptr && file->isRegular()) {
        if (const std::string name = fileName(*file); !name.empty()) {
            return named(name);
        }
    }
    return {};
}

// True when a volume folder whose data sets were read has changed since (a data set made,
// removed, moved or linked).
bool DataSetRootIndex::volumesChanged() const
{
    for (const auto& [key, changed] : volumesRead_) {
        const auto folder = folders_.find(key);
        struct stat info {};
        if (folder == folders_.end() || ::stat(folder->second.name.c_str(), &info) != 0 || !(keyOf(info) == key) ||
            info.st_mtim.tv_sec != changed.tv_sec || info.st_mtim.tv_nsec != changed.tv_nsec) {
            return true;
        }
    }
    return false;
}

// Where `entry` (or the folder `file`) lies when it is one of the root's folders, in one, or
// below one.
RootName DataSetRootIndex::placed(const FolderEntry* entry, const FileIdentity* file)
{
    if (file != nullptr && file->isFolder()) {
        if (const Folder* folder = knownFolder(file->key)) {
            return named(folder->name);
        }
    }
    if (entry == nullptr || !entry->opened()) {
        return {};
    }
    if (const Folder* folder = knownFolder(entry->folderKey())) {
        return named(childName(folder->name, entry->name()));
    }
    if (const std::string folder = folderName(entry->folder(), entry->folderKey()); !folder.empty()) {
        return named(childName(folder, entry->name()));
    }
    return {};
}

// A folder of the index that still has its name: one removed (its inode free for another
// file) is forgotten.
const DataSetRootIndex::Folder* DataSetRootIndex::knownFolder(const FileKey& key)
{
    const auto found = folders_.find(key);
    if (found == folders_.end()) {
        return nullptr;
    }
    struct stat info {};
    if (::stat(found->second.name.c_str(), &info) == 0 && keyOf(info) == key) {
        return &found->second;
    }
    folders_.erase(found);
    return nullptr;
}

// The name of a data set's file (or a member, or the catalog) by its identity; empty when
// it is none, or no more (a data set rewritten is a new file).
std::string DataSetRootIndex::fileName(const FileIdentity& file)
{
    struct stat info {};
    if (const auto linked = linkedFiles_.find(file.key); linked != linkedFiles_.end()) {
        if (::stat(linked->second.c_str(), &info) == 0 && keyOf(info) == file.key) {
            return linked->second;
        }
        linkedFiles_.erase(linked);
    }
    if (!filesSorted_) {
        std::sort(files_.begin(), files_.end(), byFile);
        filesSorted_ = true;
    }
    const auto found = std::lower_bound(files_.begin(), files_.end(), std::make_pair(file.key, FileKey{}), byFile);
    const int folder = found != files_.end() && found->first == file.key ? openFolder(found->second) : -1;
    if (folder < 0) {
        return "";
    }
    // Its name: the folder's entry of that inode, still that file.
    const std::string& folderName = folders_.at(found->second).name;
    std::string name;
    eachEntry(folder, [&](int, const char* entry, unsigned char type, const FileKey& key) {
        if (name.empty() && type == DT_REG && key == file.key) {
            name = folderName + "/" + entry;
        }
    });
    return !name.empty() && ::stat(name.c_str(), &info) == 0 && keyOf(info) == file.key ? name : "";
}

// The folder of the index of key `key`, opened for reading by its name and still that
// folder; -1 else.
int DataSetRootIndex::openFolder(const FileKey& key) const
{
    const auto found = folders_.find(key);
    const int fd = found != folders_.end() ? ::open(found->second.name.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC)
                                           : -1;
    struct stat info {};
    if (fd >= 0 && (::fstat(fd, &info) != 0 || !(keyOf(info) == key))) {
        ::close(fd);
        return -1;
    }
    return fd;
}

// The name under the root of a folder the index does not know, by its ancestors: empty when
// none of them is the root's.
std::string DataSetRootIndex::folderName(int folder, const FileKey& key)
{
    std::vector<int> chain{folder}; // the folder and its ancestors, opened (all but the first here)
    std::string name;
    FileKey below = key;
    for (int depth = 0; depth < maxDepth && name.empty(); ++depth) {
        const int parent = ::openat(chain.back(), "..", O_PATH | O_DIRECTORY | O_CLOEXEC);
        struct stat info {};
        if (parent < 0) {
            break;
        }
        chain.push_back(parent);
        if (::fstat(parent, &info) != 0 || keyOf(info) == below) {
            break; // the top of the file system
        }
        below = keyOf(info);
        if (const Folder* known = knownFolder(below)) {
            name = known->name;
            for (std::size_t lower = chain.size() - 1; lower-- > 0;) {
                name += "/" + lastName(chain[lower]);
            }
        }
    }
    for (std::size_t opened = 1; opened < chain.size(); ++opened) {
        ::close(chain[opened]);
    }
    return name;
}

RootName DataSetRootIndex::named(const std::string& name) const
{
    const std::string volumes = resolved_ + "/volumes/";
    if (name.compare(0, volumes.size(), volumes) != 0) {
        return {name, ""};
    }
    const std::size_t volumeEnd = name.find('/', volumes.size());
    if (volumeEnd == std::string::npos) {
        return {name, ""}; // a volume folder
    }
    return {name, name.substr(0, name.find('/', volumeEnd + 1))};
}

} // namespace tavix
