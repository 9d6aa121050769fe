#pragma once
// The temporary files of the process's outputs. Each lies beside its target under a
// hidden name, ".<name>.tavix-<pid>-<n>" (a long name shortened to its first bytes and a
// hash of it: ".<first bytes>-<hash>.tavix-<pid>-<n>"), is private to its owner until
// committed, and is removed when the process is stopped by a stop signal (StopSignals.h). It
// carries its mark on itself, an extended attribute naming its process and its own name:
// only a file with that mark is ever taken for the leftover of a dead writer, except on a
// file system that keeps no extended attributes, where no file carries one (see
// removeLeftoverTemporaries).
#include <string>
#include <sys/types.h>

namespace tavix {

// The folder `path` lies in: its parent, "." for a bare name.
std::string folderOf(const std::string& path);

// Creates a temporary file beside `target` (exclusively, with `mode`, whatever the umask where
// the file is made without a name first) and registers it for
// removal on a stop signal: its descriptor with its name in `path`, or -1 with errno set.
// The file is locked while the descriptor is open, so that no other process takes it for
// a leftover, and marked (markTemporary): where the file system makes a file without a
// name (O_TMPFILE), before it takes its name, so that a kill never leaves one unmarked.
int createTemporaryBeside(const std::string& target, std::string& path, mode_t mode = 0600);
// The same in the folder open on `folder` (any descriptor of it, O_PATH too), the one `target`
// names: never in what a link put at the folder's name leads to.
int createTemporaryIn(int folder, const std::string& target, std::string& path, mode_t mode = 0600);

// Marks the file open on `fd` as this process's temporary `path`. A file that cannot carry
// the mark (a file system without extended attributes, a mode its owner may not write) is
// never taken for a leftover.
void markTemporary(int fd, const std::string& path);

// Drops the mark of the file open on `fd` once it has taken its target's place. A mark
// names the temporary's own name, so that one left on a committed file (its writer killed
// between the rename and this) matches nothing: a committed file never passes for a
// temporary, and a temporary keeps its mark until it is no longer one.
void unmarkTemporary(int fd);

// Registers a file this process made for removal on a stop signal, as a temporary; or a
// folder, removed after the files (once they have left it empty).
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

// Removes the temporaries that processes no longer running left in `target`'s folder; the
// number removed. A file goes only when what was opened at its name proves it one: a regular
// file of this user (or of another, in a folder others write: only a writer of the file
// marks it) carrying the mark of that name and process, with one name (a twin of `target`,
// its second name, may have two), not locked, and still at that name when it is removed.
// A temporary still locked or registered by this process is kept, and so is every
// other file whatever its name. A folder is looked through once per process, for the
// leftovers of every target in it, so that what an OPEN costs does not grow with the folder:
// those with one name go then, a twin only when its own target is written, from among the
// dead writers' temporaries the look kept (the folder is not read again). On a file system
// that keeps no extended attributes, the name of `target`'s temporaries stands for the mark:
// such a file goes only when `target` is written (in this process, or a later one), and until
// then it is named in a message when its folder is looked through.
int removeLeftoverTemporaries(const std::string& target);
// The same in the folder open at `folder` (any descriptor of it, O_PATH too), the one `target`
// names: never in what a link put at the folder's name leads to.
int removeLeftoverTemporariesAt(int folder, const std::string& target);

// Removes the folders of the temporary form that processes no longer running left in the
// making of `target` (makeFolder, makeMarkedFolder: CreationMode.h), each only while empty,
// with its temporaries (removeLeftoverTemporaries): the number of folders removed. For a
// target whose name only the data-set layer makes (an aside of its data), in its folder open at
// `fd` (any descriptor of it, O_PATH too): never in what a link put at the folder's name leads to.
int removeLeftoverFoldersAt(int fd, const std::string& target);

} // namespace tavix
