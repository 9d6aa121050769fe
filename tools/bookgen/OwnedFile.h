#pragma once
// A scratch file of the run beside the user's files. It is created only when no
// file of that name exists (a user's file is never overwritten) and removed only
// while the run owns it. While it does, a hidden twin, a hard link named as a
// temporary of this process (common/files/TemporaryFiles.h), marks the file as the
// run's; both are removed when the process is stopped by SIGTERM, SIGINT or
// SIGHUP. A run that died without removing them (SIGKILL) leaves a file whose
// twin names a process no longer running: the next run takes it for a leftover
// and removes it. A file without such a twin is the user's.
#include <string>

class OwnedFile {
public:
    explicit OwnedFile(std::string path) : path_(std::move(path)) {}
    OwnedFile(const OwnedFile&) = delete;
    OwnedFile& operator=(const OwnedFile&) = delete;

    // Creates the file exclusively with `content`; a leftover of a dead run is
    // removed first. False, after a "[BOOKGEN:ERROR] ..." line, when a file of
    // the user's is there or the file cannot be written.
    bool create(const std::string& content);

    // Marks the file now at the path (another program replaced it) as the run's.
    void adopt();

    // Removes the file when this run created it; otherwise does nothing.
    void remove();

    // Leaves the file in place as the user's: it is no longer removed, and no
    // later run takes it for a leftover.
    void keep();

    const std::string& path() const { return path_; }

private:
    bool linkInPlace(const std::string& twin);

    std::string path_;
    std::string twin_; // empty when the run does not own the file
};
