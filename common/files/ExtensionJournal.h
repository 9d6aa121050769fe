#pragma once
// A regular file extended in place, its old bytes kept whole unless the extension is
// finished.
//
// Before the first byte is appended, a hidden journal beside the file,
// ".<name>.tavix-extension", is made durable: it names the file (device, inode), its
// length before and the owner process, which holds an exclusive flock on it while
// extending. Each write through appendStream() records in it what the file looks like
// after it (size, modification time), and the size a write under way may reach.
// finish() removes the journal once the appended bytes are synced; rollBack() cuts the
// file back to its old length, then removes the journal; a second stop signal does both
// at once (cutBackActiveExtensions). The journal is readable by whoever may read the file
// and has its group. A journal left by an owner that ended without either (killed, a
// failure of the machine) is undone by the next user of the file through
// recoverExtension.
//
// Nothing found at a journal's name is believed until it proves what it is: a regular
// file with one name, opened without following links, whose owner may write the file
// (the file's owner, the user running, root, or one the file's group or other write
// permission admits). Anything else is left alone and named on standard error. A file
// changed since its extender last wrote it is kept whole and its journal dropped.
#include <cstdio>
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
    // The file's descriptor while active.
    int descriptor() const { return fd_; }
    // A stream appending to the file, each write recorded in the journal; null with errno
    // set on failure. It must be closed before finish() or rollBack().
    std::FILE* appendStream();
    // Keeps the extension: removes the journal. The appended bytes are synced before.
    void finish();
    // Cuts the file back to its old length and removes the journal; a cut that fails
    // leaves the journal for the next user of the file.
    void rollBack();

private:
    static ssize_t appendThrough(void* journal, const char* data, std::size_t size);
    // Records the file's size and time of the last write, and `pending` bytes under way.
    void record(std::size_t pending);
    void close();

    std::string journal_;
    int fd_ = -1;      // the file's
    int lockFd_ = -1;  // the journal's, holding its flock
    off_t oldLength_ = 0;
    long stateOffset_ = 0; // where the recorded size, time and pending bytes lie in the journal
    char* mapped_ = nullptr; // the journal in memory; null when it could not be mapped
    std::size_t mappedSize_ = 0;
    long long size_ = 0;   // the file's size after the last write
    long long modified_ = 0; // its modification time then, ns
    int slot_ = -1;        // its place among the active extensions
};

// An extension of a file not finished.
struct UnfinishedExtension {
    long oldLength = -1; // the file's length before it, which readers keep to; -1 when none
    std::string why;     // why the file may not be extended now ("it is being extended by
                         // process 123", "<journal> is a directory ..."); empty when it may
};

// Undoes the unfinished extension of `path` (links followed) that a process which has
// ended left: the file is cut back to its old length and the journal removed. A live
// extender's is left alone, and so is one that cannot be undone (a file that may not be
// written); both are returned. A journal naming another file than `path` is now (the
// data set was replaced or deleted) is removed; one whose file changed since is removed,
// the file kept whole and both named on standard error. What is not to be believed at the
// journal's name is left alone, named on standard error, and returned in `why`.
UnfinishedExtension recoverExtension(const std::string& path);

// Cuts every extension this process has active back to its old length and removes its
// journal. Async-signal-safe: the handlers of a stop signal that end the process at once
// call it.
void cutBackActiveExtensions() noexcept;

} // namespace tavix
