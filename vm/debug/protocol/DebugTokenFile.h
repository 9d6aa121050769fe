#pragma once
// A random access token for the debug server, kept in a file only its user
// can read: <dir>/tavix-debug-<pid>-<random>.token, mode 0600, created
// exclusively. <dir> is $XDG_RUNTIME_DIR when that is a directory of this
// user closed to everyone else, else a folder made for this run alone under
// $TMPDIR (else /tmp), <tmp>/tavix-debug-XXXXXX of mode 0700, which no other
// user can have made before.
//
// The file and the run's folder are removed when the object ends, and by
// SIGINT, SIGTERM or SIGHUP arriving while they exist (the signal then acts as
// before).
#include <memory>
#include <string>

namespace tavix::vm {

class DebugTokenFile {
public:
    // A new token and its file; on failure prints why and returns nullptr.
    static std::unique_ptr<DebugTokenFile> Create();
    ~DebugTokenFile();
    DebugTokenFile(const DebugTokenFile&) = delete;
    DebugTokenFile& operator=(const DebugTokenFile&) = delete;

    const std::string& Token() const { return token; }
    const std::string& Path() const { return path; }

private:
    DebugTokenFile(std::string token, std::string path, std::string folder);

    std::string token;
    std::string path;
    std::string folder;  // the folder made for this run; empty in $XDG_RUNTIME_DIR
};

} // namespace tavix::vm
