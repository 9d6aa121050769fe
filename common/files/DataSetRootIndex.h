#pragma once
// What the data-set root holds, by device and inode: its folders (the root, volumes/, each
// volume folder, each partitioned data set's folder; symbolic links followed, so that a
// folder linked elsewhere, or reached through a bind mount, is that folder), the data sets
// linked to files elsewhere (by what they link to, and by the folder and name it lies at),
// and the regular files in the folders (the data sets' files, the members, the catalog),
// each named from the root's resolved path: <root>/volumes/<volser>/<dsname>[/<member>].
//
// A file in one of the root's folders, or below one, is named by its ancestors; only the
// root, volumes/ and the volume folders are read for that, when the index is made. A data
// set's data kept elsewhere (the end of a data set's link, a hard link, a folder reached by a
// bind mount) is named by its mark (DataSetMark.h), read from what was opened at each check
// and counted only where the root's entry of that name is this same file. So a check costs
// the depth of the file's folder, never the number of data sets, and a file that has become
// a data set's since an earlier check is one at the next.
//
// A mark of no data set of the root (another root's, a copy, or any mark when there is no
// root) is given as such, for no user's output writes what carries one.
//
// Only a file or folder on a file system that keeps no extended attributes (none carries a
// mark there) is looked up in the volume folders' data sets, read the first time one is met
// and again whenever a volume folder has changed since: that costs the number of data sets,
// on such file systems alone.
#include <ctime>
#include <map>
#include <optional>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "common/files/FileIdentity.h"

namespace tavix {

// Where a file lies under the root: its name there and the data set it belongs to (its
// own name, or a member's partitioned data set); both empty when it lies outside, the data
// set empty for the root's own files and folders.
struct RootName {
    std::string name{};
    std::string dataSet{};
    // Outside the root: the mark of a data set's data (DataSetMark.h) that the file, or its
    // folder when `markOnFolder`, carries though it is no data of this root's (another root's
    // data set, or a copy of one); empty when none.
    std::string mark{};
    bool markOnFolder = false;
};

class DataSetRootIndex {
public:
    // Reads the root `root` names; an index of nothing when there is no folder there (or
    // `root` is empty), which finds marks only.
    explicit DataSetRootIndex(const std::string& root);

    const std::string& root() const { return root_; }
    // True while `root` still names the folder that was read.
    bool current() const;

    // Where `entry` lies under the root (`file`: what is at it; none: nothing yet). Its
    // folder decides, or a data set's link that ends at it; with `wholeFile` (the file itself
    // is written, not its name replaced) also any other name the file has under the root.
    // Either may be null: a file known only by what it is, or a name only. `opened`: a
    // descriptor on `file`, or -1 (it is then opened at `entry`).
    RootName find(const FolderEntry* entry, const FileIdentity* file, bool wholeFile, int opened = -1);

private:
    enum class Level { Root, Volumes, Volume, DataSet };
    struct Folder {
        std::string name;
        Level level;
    };

    void read(int folder, const std::string& name, Level level);
    void readSubfolder(int folder, const char* entry, const std::string& name, Level level);
    void readLink(int folder, const char* entry, const std::string& name, Level level);
    void readDataSets();
    bool volumesChanged() const;
    RootName placed(const FolderEntry* entry, const FileIdentity* file);
    RootName marked(const FolderEntry* entry, const FileIdentity* file, bool wholeFile, int opened,
                    bool& unmarkable) const;
    bool isEntryOf(const std::string& name, const FileKey& key) const;
    bool linksTo(const std::string& path, const FolderEntry& entry) const;
    RootName fromDataSets(const FolderEntry* entry, const FileIdentity* file, bool wholeFile);
    const Folder* knownFolder(const FileKey& key);
    int openFolder(const FileKey& key) const;
    std::string folderName(int folder, const FileKey& key);
    std::string fileName(const FileIdentity& file);
    RootName named(const std::string& name) const;

    std::string root_;
    std::string resolved_;
    std::optional<FileKey> rootKey_;
    std::unordered_map<FileKey, Folder, FileKeyHash> folders_;
    std::vector<FileKey> unreadVolumes_;                                // their data sets not read yet
    bool dataSetsRead_ = false;
    std::vector<std::pair<FileKey, struct timespec>> volumesRead_;      // and when each last changed
    std::unordered_map<FileKey, std::string, FileKeyHash> linkedFiles_; // what data sets link to
    std::map<std::pair<FileKey, std::string>, std::string> linkEnds_;   // (folder, name) they link to
    std::vector<std::pair<FileKey, FileKey>> files_;                    // (file, its folder)
    bool filesSorted_ = false;                                          // by file
};

} // namespace tavix
