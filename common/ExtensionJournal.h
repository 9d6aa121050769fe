#pragma once
// A regular file extended in place, its old bytes kept whole unless the extension is
// finished.
//
// Before the first byte is appended, a hidden journal beside the file,
// ".<name>.tavix-extension", is made durable: it names the file (device, inode), its
// length before and the owner process, which holds an exclusive flock on it while
// extending. finish() removes the journal once the appended bytes are synced; rollBack()
// cuts the file back to its old length, then removes the journal. A journal left by an
// owner that ended without either (killed, a failure of the machine) is undone by the
// next user of the file through recoverExtension.
#include <string>
#include <sys/types.h>

namespace tavix {

class ExtensionJournal {
public:
    ExtensionJournal() = default;
    ~ExtensionJournal(); // rolls back what was not finished
    ExtensionJournal(const ExtensionJournal&) = delete;
    ExtensionJournal& operator=(const ExtensionJournal&) = delete;

    // Starts extending the regular file `path`, open for writing on `fd` (duplicated, not
    // taken), after undoing an unfinished extension a process that ended left: empty, or
    // the cause of the failure, with nothing changed.
    std::string begin(const std::string& path, int fd);
    bool active() const { return fd_ >= 0; }
    // Keeps the extension: removes the journal. The appended bytes are synced before.
    void finish();
    // Cuts the file back to its old length and removes the journal; a cut that fails
    // leaves the journal for the next user of the file.
    void rollBack();

private:
    void close();

    std::string journal_;
    int fd_ = -1;      // the file's
    int lockFd_ = -1;  // the journal's, holding its flock
    off_t oldLength_ = 0;
};

// An extension of a file not finished.
struct UnfinishedExtension {
    long oldLength = -1; // the file's length before it; -1 when there is none
    std::string why;     // "it is being extended by process 123", or why it cannot be undone
};

// Undoes the unfinished extension of `path` (links followed) that a process which has
// ended left: the file is cut back to its old length and the journal removed. A live
// extender's is left alone, and so is one that cannot be undone (a file that may not be
// written); both are returned. A journal naming another file than `path` is now (the
// data set was replaced or deleted) is removed.
UnfinishedExtension recoverExtension(const std::string& path);

} // namespace tavix
