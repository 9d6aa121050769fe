#pragma once
// An output committed whole or not at all: the tools' output files and the data sets
// written at CLOSE.
//
// The bytes go to a private temporary file beside the target (see TemporaryFiles.h), which
// takes the target's place by rename only on commit, with the target's permissions (a new
// file: 0666 less the umask; a new file of the data-set layer: the mode its folder gives,
// CreationMode.h); abandoned, or after any failure, the temporary is removed and the target
// stays as it was. Opening removes the temporaries that dead processes left
// beside the target. Targets that are no regular file: a FIFO or character device
// (/dev/null, a pipe) is written in place, never replaced; one of the process's own
// descriptors (/dev/stdout, /dev/fd/N, /proc/self/fd/N) is written through a duplicate of
// it, as the shell opened it (appending, at its offset); any other path through /proc is
// opened in place (a regular file emptied first); a directory, block device or socket is
// refused at open; a symbolic link is followed and the file it names is written (a link
// is never replaced). A target that exists but may not be written, that lies under the
// data-set root (DataSetRootPath.h), or that (or whose folder) carries a data set's mark of
// any root, is refused at open; one written in place also when
// another name of it (a hard link) lies there; at commit, one that has become a data set's
// since is kept and the output fails. The data-set layer's output at a name under the root is
// made, checked and renamed in its folder as the root's descriptor proves it when it opens
// (DataSetRootPath.h provedFolderEntry), never through a link another user put on the way; at a
// name that is the user's link, only into the very file the root proves there. While open, exceeding the file-size limit fails a
// write ("File too large") instead of ending the process.
//
// An extension of a regular file may instead append in place (Start::ExtendInPlace): its
// old bytes are kept by a FileExtension, commit keeps the appended bytes, abandon cuts
// them off again. Where the file system keeps no extended attributes, the extension keeps
// its record where the writer says (a cataloged data set's catalog entry), or, when it
// names no such place, is made on a copy instead, positioned at its end: the copy keeps
// the file's owner, group and mode, or the open is refused naming what cannot be kept
// (another user's file in a folder with the sticky bit, an owner this user may not give);
// the file stays open until commit, which keeps it whole and fails, naming it, when it was
// changed or replaced since it was copied.
//
// An update in place (Start::UpdateInPlace) is such an extension, whose appended bytes are the
// journal of the blocks rewritten (UpdateJournal.h): commit puts them in place and cuts the
// journal off; abandoned, or after a stop, a failure or a kill, the journal is cut off and the
// file keeps its old blocks. It costs what it rewrites, never a copy of the file.
#include <cstddef>
#include <cstdio>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <sys/stat.h>

#include "common/files/DataSetRootPath.h"
#include "common/files/Extension.h"
#include "common/files/FileIdentity.h"
#include "common/files/OutputPath.h"
#include "common/files/WriteBackPace.h"

namespace tavix {

class CommittedFile {
public:
    enum class Start {
        Empty,       // the output starts empty
        CopyOfTarget, // the output starts as the target's bytes (empty when it is missing)
        ExtendInPlace, // appends to the target itself, a regular one (a missing one starts
                       // empty); the stream then only writes, at the end
        UpdateInPlace  // rewrites blocks of the target itself, a regular one, at their own
                       // lengths (rewriteInPlace), journaled after its data until commit;
                       // otherwise (another file, no extended attributes) as CopyOfTarget
    };

    // Only the data-set layer writing its cataloged data writes under the data-set root; what
    // it commits carries the mark of the data set it is (DataSetMark.h).
    enum class Writer { User, DataSetLayer };

    // `extensionRecords`: where an extension in place keeps its record when the file system
    // keeps no extended attributes (Extension.h); none: such an extension is made on a copy.
    explicit CommittedFile(std::string path, Writer writer = Writer::User,
                           std::shared_ptr<ExtensionRecordStore> extensionRecords = nullptr);
    ~CommittedFile(); // abandons what was not committed
    CommittedFile(const CommittedFile&) = delete;
    CommittedFile& operator=(const CommittedFile&) = delete;

    // Prepares the output: true, or false with the failure kept.
    bool open(Start start = Start::Empty);
    // Before open: the output is written only in the folder `folder` (device and inode, as
    // its data set's folder was opened); a target whose folder is another by then is refused.
    void requireFolder(const FileKey& folder) { requiredFolder_ = folder; }

    // Buffered writes at the current position. The first failure is kept and later
    // writes are skipped.
    void write(const void* data, std::size_t size);
    void write(std::string_view text) { write(text.data(), text.size()); }
    // Counts `size` bytes written to stream() directly. Every few MiB the kernel is asked to
    // start writing the temporary back, so that commit's fsync has little left to wait for.
    void wrote(std::size_t size) { writeBack_.wrote(size); }

    // The stream for random access (seek, read back), positioned at the start; null when
    // not open. A failure seen on it is reported with fail(errno).
    std::FILE* stream() const { return stream_; }
    void fail(int error);
    // Cuts the output to `size` bytes (nothing for a target written in place).
    void truncate(long size);

    // An update in place (Start::UpdateInPlace on a regular file): the target's descriptor,
    // open for reading, and its length at open, the bytes it is read up to; -1 otherwise.
    int updatedDescriptor() const { return updating_ ? extension_.descriptor() : -1; }
    long long updatedLength() const { return updating_ ? extension_.oldLength() : -1; }
    // Replaces the `size` bytes at `offset` (within the length at open) by `data` once
    // committed; buffered, as write.
    void rewriteInPlace(long long offset, const void* data, std::size_t size);

    // Puts the output in place of the target: true; false, with the target unchanged and
    // the failure kept, else.
    bool commit();
    // What commitAs does with a file already at its target.
    enum class Existing { Replace, Keep };
    // The same in place of `target`, another file in the target's folder. With
    // Existing::Keep a file at `target` (also one made meanwhile) is kept and nothing is
    // committed: false, and targetKept() is true.
    bool commitAs(const std::string& target, Existing existing = Existing::Replace);
    // Drops what was written; the target stays as it was.
    void abandon();

    bool isOpen() const { return stream_ != nullptr; }
    bool targetKept() const { return targetKept_; }
    bool failed() const { return !error_.empty(); }
    // The cause of the first failure ("No space left on device", "it is a directory").
    const std::string& error() const { return error_; }
    // What failed, naming the file, and why ("cannot write out.txt: File too large").
    const std::string& failure() const { return failure_; }

private:
    static constexpr std::size_t writeBackStep = std::size_t{8} << 20;

    void failWith(const std::string& what, const std::string& cause);
    // True, with the failure kept, when this writer may not write the entry (`file`: what is
    // at it) that `shown` reaches, for it lies under the data-set root.
    bool refusedUnderRoot(const FolderEntry* entry, const FileIdentity* file, RootMatch match,
                          const std::string& shown);
    // The same for what is at `target` as it is about to be replaced.
    bool refusedAtCommit(const std::string& target);
    // True, with the failure kept, when the file at `entry` may not be replaced by a rename (a
    // folder with the sticky bit, another user's file).
    bool refusedReplacing(const FolderEntry& entry);
    // True when `file` lies in the target's folder held open (folder_).
    bool inFolder(const std::string& file) const;
    // The last name of `file`.
    static std::string nameIn(const std::string& file);
    // Holds the target's folder open (folder_), a data set's as the root proves it: true, or
    // false with the failure kept.
    bool openFolder();
    bool openDescriptor(int descriptor);
    bool openInPlace(Start start);
    bool attachInPlace(int fd, Start start);
    bool openExtension(const FolderEntry& entry, const FileIdentity& existing, Start start);
    bool openTemporary(Start start, const FolderEntry& entry, const FileIdentity* existing);
    bool openCopyExtension(const FolderEntry& entry, int fd, const FileIdentity& opened);
    bool copiedTargetUnchanged();
    void close();

    std::string path_;      // the output as named
    Writer writer_;
    std::string target_;    // the file written (links followed)
    std::string temporary_; // empty when written in place
    mode_t mode_ = 0;       // the temporary's permissions once committed
    std::unique_ptr<char[]> journalBuffer_; // stream_'s buffer in an update in place; outlives it
    std::FILE* stream_ = nullptr;
    std::string error_;
    std::string failure_;
    WriteBackPace writeBack_; // the temporary's; counts nothing when written in place
    std::shared_ptr<ExtensionRecordStore> extensionRecords_; // outlives extension_
    FileExtension extension_; // active while a regular file is extended in place
    FolderEntry folder_;      // the target's folder, held open while written through a temporary
    std::optional<FileKey> requiredFolder_;
    int copied_ = -1;         // the file extended on a copy, held open until commit
    struct stat copiedAs_ {}; // what it was when copied
    bool targetKept_ = false;    // commitAs found its target there and kept it
    bool updating_ = false;      // extension_ journals an update in place
};

// Writes all bytes, across partial writes and interruptions: 0, or the errno of the failure.
int writeAll(int fd, const char* data, std::size_t size);

// Writes `content` as the whole file: true, or false with the cause in `error`.
bool writeFileWhole(const std::string& path, std::string_view content, std::string& error);

// Renames `from` to `to` unless a file is at `to`, in one step (a file made there meanwhile is
// never replaced): 0, or the errno of the failure (EEXIST when `to` is taken). On a file
// system without that rename, a file is linked at `to` (only where no name is) and its old
// name removed; a folder is not moved (noRenameWithoutReplace tells).
int renameNoReplace(const std::string& from, const std::string& to);
// The same, each name in its open folder (AT_FDCWD: the working folder).
int renameNoReplaceAt(int fromFolder, const char* from, int toFolder, const char* to);
// True for the errno of a file system that has no rename without replace.
bool noRenameWithoutReplace(int error);

// Makes a rename or removal in `folder` durable: 0, or the errno of a sync that failed. A
// folder that cannot be opened for it, or whose file system syncs no folder (EINVAL), is
// no failure.
int syncFolder(const std::string& folder);
// The same for the folder held open on `folder` (O_PATH will do).
int syncFolderAt(int folder);

// Makes a write beyond the file-size limit fail (EFBIG) instead of ending the process.
void ignoreFileSizeSignal();

} // namespace tavix
