#pragma once
// Files the tools read and write: an output is never written onto an input, and a path
// that names no regular file is named for what it is. Outputs are written whole by
// CommittedFile (CommittedFile.h).
#include <filesystem>
#include <string>
#include <sys/types.h>

namespace tavix {

// `path` absolute, its links and "." and ".." resolved as far as it exists.
std::filesystem::path canonicalName(const std::string& path);

// True when writing `output` would overwrite the regular file `input`: both name one file
// (same device and inode, through links too) or, when either is missing, one canonical
// path. Devices and pipes never count: writing them destroys no file.
bool isSameFile(const std::string& input, const std::string& output);

// When `output` is the file `input` (isSameFile), prints "<program>: output file <output> is
// the input file <input>: not overwritten" on standard error and returns true.
bool refuseOutputOverInput(const char* program, const std::string& input, const std::string& output);

// What a file of `mode` is: "a regular file", "a directory", "a symbolic link", "a FIFO (named
// pipe)", "a character device", "a block device" or "a socket".
std::string kindOfFile(mode_t mode);

// What a path names when it is no regular file ("a directory", "a FIFO (named pipe)",
// "a character device", "a block device", "a socket"); empty for a regular file and for a
// path that names nothing. Links are followed.
std::string nonFileKind(const std::string& path);
// The path, followed by " (a directory, not a file)" or the like when it names no regular file.
std::string pathWithKind(const std::string& path);

} // namespace tavix
