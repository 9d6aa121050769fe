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
// (read from the descriptor the name opened, so that a folder or file swapped for a link
// after `file` was proved is found): another is closed at once and its open fails.
class ExpectedMainFile {
public:
    explicit ExpectedMainFile(const FileKey& file);
    ~ExpectedMainFile();
    ExpectedMainFile(const ExpectedMainFile&) = delete;
    ExpectedMainFile& operator=(const ExpectedMainFile&) = delete;

    // True when the name led to another file.
    bool replaced() const;

private:
    const FileKey* previous_;
};

} // namespace tavix::host
