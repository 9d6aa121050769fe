#pragma once
// The temporary files of the process's outputs. Each lies beside its target under a
// hidden name, ".<name>.tavix-<pid>-<n>" (a long name shortened to its first bytes and a
// hash of it: ".<first bytes>-<hash>.tavix-<pid>-<n>"), is private to its owner until
// committed, and is removed when the process is stopped by a stop signal (StopSignals.h).
#include <string>
#include <sys/types.h>

namespace tavix {

// The folder `path` lies in: its parent, "." for a bare name.
std::string folderOf(const std::string& path);

// Creates a temporary file beside `target` (exclusively, with `mode`) and registers it for
// removal on a stop signal: its descriptor with its name in `path`, or -1 with errno set.
// The file is locked while the descriptor is open, so that no other process takes it for
// a leftover.
int createTemporaryBeside(const std::string& target, std::string& path, mode_t mode = 0600);

// Registers a file this process made for removal on a stop signal, as a temporary.
void registerTemporary(const std::string& path);

// Forgets a temporary created by createTemporaryBeside: after it was renamed into place,
// or removing it.
void forgetTemporary(const std::string& path);
void removeTemporary(const std::string& path);

// Removes every temporary this process has registered, however many. Async-signal-safe:
// the process's own handler of a stop signal calls it.
void removeTemporaryFiles() noexcept;

// Installs, once, a handler that removes the temporaries, cuts back the process's
// extensions in place (Extension.h) and then ends the process by the signal, for each stop
// signal whose action is still the default; a signal the program handles or ignores is
// left alone. The first registration of a temporary, and the first extension, call it.
void installStopSignalHandlers();

// Removes the temporaries that processes no longer running left in `target`'s folder (a
// temporary still locked, or registered by this process, is kept; a link or anything but a
// regular file is no temporary); the number removed. A folder is looked through once per
// process, for the leftovers of every target in it, so that what an OPEN costs does not
// grow with the folder: those with one name go then, one with another name (a twin of its
// target) only when its own target is written. A target that has another name has its
// folder looked through each time.
int removeLeftoverTemporaries(const std::string& target);

} // namespace tavix
