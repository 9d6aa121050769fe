#pragma once
// A regular file extended in place, its old bytes kept whole unless the extension is
// finished.
//
// The record of the extension lives on the file itself, in its extended attribute
// user.tavix.extension: every name of the file finds it, whoever may read the file may
// read it, and only the file's writers (as the kernel decides, ACLs included) may make,
// change or remove it. Where the file system keeps no user attributes, the file's owner
// may supply another place for it (ExtensionRecordStore.h: a cataloged data set's
// catalog entry); without one, the extension is Unsupported. The record (ExtensionRecord.h)
// holds the length before the extension (what readers keep to), the extending process (for
// messages) and the state before the write under way: the size and modification time, the
// bytes pending and a hash of each of their pieces (a piece ends where the file's offset
// is a multiple of kExtensionPieceBytes, or where they end; a write records at most
// kMaxPendingPieces of them). A record that is not whole, or holds a number out of range,
// cannot be read: the file is kept whole, the record dropped, and named. While it extends, the process holds an open-file-description
// write lock on one byte of the file far past its end; the lock goes with the process, so
// a record without it was left by an extender that has ended. Nothing of it is mapped
// into memory.
//
// finish() removes the record once the appended bytes are synced; rollBack() cuts the
// file back to its old length first; a stop signal's handler does the same at once
// (cutBackActiveExtensions; a record kept elsewhere than on the file then stays, naming a
// file of its old length, for the next user to drop). What an extender that has ended left
// is undone by the next user of the file who may write it (recoverExtension); one who may
// only read keeps to the old length. A committed update in place (a record marked "redo",
// UpdateJournal.h) is never cut back: its journal is put in place first.
//
// A file is cut back only when it is provably as the extender left it: the size and time
// recorded before the write under way, or that size grown by a start of the bytes pending
// that ends with one of their pieces (the kernel cuts a killed write where a page ends,
// and a page holds whole pieces), each piece hashing as recorded. A file changed since
// (rewritten, also in place at the size recorded, appended to by another program, grown
// by other bytes or by a part of the pending bytes that ends inside a piece) is kept whole, its record dropped, and named on
// standard error.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>
#include <sys/types.h>

#include "common/files/ExtensionRecord.h"
#include "common/files/ExtensionRecordStore.h"

namespace tavix {

struct ActiveExtension;

enum class ExtensionStart {
    Begun,
    Refused,    // the file may not be extended now; the cause is given
    Unsupported // the file system keeps no extended attributes (and no other place for the
                // record was given) or no locks: nothing changed
};

class FileExtension {
public:
    FileExtension() = default;
    ~FileExtension(); // rolls back what was not finished
    FileExtension(const FileExtension&) = delete;
    FileExtension& operator=(const FileExtension&) = delete;

    // Starts extending the regular file `path`, open for writing on `fd` (duplicated, not
    // taken; open for reading too, so that a write under way can be proved), after undoing
    // an unfinished extension a process that ended left. Refused: the cause in `why`,
    // nothing changed; an append-only file is refused, for it could not be cut back.
    // `elsewhere` keeps the record where the file system keeps no user attributes; it must
    // outlive the extension.
    ExtensionStart begin(const std::string& path, int fd, std::string& why, ExtensionRecordStore* elsewhere = nullptr);
    bool active() const { return fd_ >= 0; }
    // The file's descriptor while active.
    int descriptor() const { return fd_; }
    // A stream appending to the file, each write recorded on it; null with errno set on
    // failure. It must be closed before finish() or rollBack().
    std::FILE* appendStream();
    // Keeps the extension: removes the record, durably. The appended bytes are synced
    // before. 0, or the errno of a failure, the extension still active.
    int finish();
    // The file's length before the extension, while active.
    long long oldLength() const;
    // Commits an update in place whose journal (UpdateJournal.h) the appended bytes are: marks
    // the record "redo", durably, puts the journal in place, syncs the file, cuts the journal
    // off and finishes. Stop signals wait meanwhile. 0, or the errno of a failure: before the
    // mark, the extension is still active (roll it back); after it, the record is left for the
    // next user of the file to finish the update.
    int finishUpdate();
    // Cuts the file back to its old length, when it is as this process last left it, and
    // removes the record; a file changed by another process is kept whole and named. A cut
    // that fails leaves the record for the next user of the file.
    void rollBack();

private:
    static ssize_t appendThrough(void* extension, const char* data, std::size_t size);
    std::size_t recordedWrite(const char* data, std::size_t size, int& error);
    // Takes the extension out of the stop signals' reach, then closes it.
    void unpublish();
    void close();

    int fd_ = -1;
    ActiveExtension* active_ = nullptr; // its state, which a stop signal's handler reads
    int slot_ = -1;                     // its place among the active extensions
};

// An extension of a file not finished.
struct UnfinishedExtension {
    long oldLength = -1; // the file's length before it, which readers keep to; -1 when none
    std::string why;     // why the file may not be written now ("it is being extended by
                         // process 123"); empty when it may
};

// What an unfinished extension of the regular file `path` names, open for reading on `fd`,
// leaves its readers. A live extender's is left alone. One whose extender has ended is
// undone when this process may write the file; one that cannot be undone (the file may
// only be read, or a read lock keeps it) is returned, with the length of before when the
// file is as its extender left it. A changed file, or a record that cannot be read, is
// kept whole and named on standard error. `elsewhere`: where the record is kept when the
// file system keeps no user attributes (FileExtension::begin).
UnfinishedExtension recoverExtension(int fd, const std::string& path, ExtensionRecordStore* elsewhere = nullptr);
// The same for the file at `path` (links followed), opened for it; a data set's file under the
// root as the root proves it (openProvedFile).
UnfinishedExtension recoverExtension(const std::string& path, ExtensionRecordStore* elsewhere = nullptr);

// Cuts every extension this process has active back to its old length, when the file is
// as this process last left it, and removes its record; a file changed by another process
// is kept whole and named on standard error. Async-signal-safe: the handlers of a stop
// signal that end the process at once call it.
void cutBackActiveExtensions() noexcept;

} // namespace tavix
