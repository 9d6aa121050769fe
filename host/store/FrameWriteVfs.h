#pragma once
// A SQLite VFS over the default one that writes each frame of a write-ahead
// log with one system call instead of two: SQLite writes a frame's header and
// then its page; the header is held until the page follows it at the next
// offset (any other use of the file writes it first), and the two go out as
// one write. Nothing is held once a write of a page returns, so a commit is in
// the file, as with the default VFS, when SQLite's step returns. Every megabyte
// of log written, the kernel is asked to begin writing the log back, so that
// the sync at a checkpoint finds most of it on disk.

#include "common/files/FileIdentity.h"

namespace tavix::host {

// The VFS's name for sqlite3_open_v2, registered on the first call.
const char* frameWriteVfs();

// The errno of the thread's last file call through the VFS that failed (0
// when none did): the system's cause of an I/O failure SQLite reports.
int lastFileError();

// While one lives, the main database file the VFS opens on this thread must be `file`
// (read from the descriptor opened, so that a file swapped after `file` was proved is found):
// another is closed at once and its open fails. It and the files SQLite keeps beside it (log,
// shared memory, journal) are opened in `folder` (the folder proved, held open, with the main
// file's name and path), never through a link at their names; at a main file's name that is a
// link (the user's, to data kept elsewhere) the file the root proves is opened again by its
// descriptor, and the files beside the file it leads to by name, never through a link at their
// own names.
struct ProvedStore;

class ExpectedMainFile {
public:
    ExpectedMainFile(const FileKey& file, const FolderEntry& folder);
    ~ExpectedMainFile();
    ExpectedMainFile(const ExpectedMainFile&) = delete;
    ExpectedMainFile& operator=(const ExpectedMainFile&) = delete;

    // True when the name led to another file.
    bool replaced() const;

private:
    ProvedStore* previous_;
};

} // namespace tavix::host
