#pragma once
// Files the tools read and write: an output is written whole or not at all and never
// onto an input, and a path that names no regular file is named for what it is.
#include <csignal>
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace tavix {

// Writes one output file whole. The bytes go to a temporary file in the same directory,
// which takes the file's place only once every byte is written; on any failure the
// temporary file is removed and the file stays as it was. A path that names a device or a
// pipe (/dev/null, /dev/stdout) is written directly, as it cannot be replaced; a symbolic
// link is followed to the file it names. The first failure is kept and later writes are
// skipped. While the writer is open, exceeding the file-size limit fails a write instead
// of ending the process.
class WholeFileWriter {
public:
    explicit WholeFileWriter(std::string path);
    ~WholeFileWriter(); // discards what was not committed
    WholeFileWriter(const WholeFileWriter&) = delete;
    WholeFileWriter& operator=(const WholeFileWriter&) = delete;

    // Creates the temporary file (or opens the device): false on failure.
    bool open();
    void write(const void* data, std::size_t size);
    void write(std::string_view text) { write(text.data(), text.size()); }
    // Puts the whole file in place: true on success; false, with nothing changed, else.
    bool commit();
    // Drops what was written; the file stays as it was.
    void discard();

    // The reason of the first failure ("No space left on device"); empty when none.
    const std::string& error() const { return error_; }

private:
    void fail(int error);
    bool flushBuffer();
    void close();

    std::string path_;      // the file as named
    std::string target_;    // the file that is replaced (links followed)
    std::string temporary_; // empty when writing directly
    int fd_ = -1;
    std::string error_;
    std::vector<char> buffer_;
    struct sigaction previousFileSizeAction_ {};
    bool signalChanged_ = false;
};

// Writes `content` as the whole file: true, or false with the reason in `error`.
bool writeFileWhole(const std::string& path, std::string_view content, std::string& error);

// True when writing `output` would overwrite the regular file `input`: both name one file
// (same device and inode, through links too) or, when either is missing, one canonical
// path. Devices and pipes never count: writing them destroys no file.
bool isSameFile(const std::string& input, const std::string& output);

// When `output` is the file `input` (isSameFile), prints "<program>: output file <output> is
// the input file <input>: not overwritten" on standard error and returns true.
bool refuseOutputOverInput(const char* program, const std::string& input, const std::string& output);

// What a path names when it is no regular file ("a directory", "a FIFO (named pipe)",
// "a character device", "a block device", "a socket"); empty for a regular file and for a
// path that names nothing. Links are followed.
std::string nonFileKind(const std::string& path);
// The path, followed by " (a directory, not a file)" or the like when it names no regular file.
std::string pathWithKind(const std::string& path);

} // namespace tavix
