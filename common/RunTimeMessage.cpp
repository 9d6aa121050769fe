#include "common/RunTimeMessage.h"

#include <atomic>
#include <cerrno>

#include "common/StandardDescriptors.h"
#include "common/StandardOutputFailure.h"

namespace tavix {

namespace {
std::atomic<std::FILE*> chosenStream{nullptr};

// Held before the first file the process opens (the library's own load).
[[maybe_unused]] const bool standardDescriptorsHeld = [] {
    holdStandardDescriptors();
    return true;
}();

// True when the line and its end of line reached the stream's file; a failure of
// standard output is noted for its other writers.
bool writeLine(std::FILE* stream, std::string_view line) {
    errno = 0;
    const bool written = std::fwrite(line.data(), 1, line.size(), stream) == line.size() &&
                         std::fputc('\n', stream) != EOF && std::fflush(stream) == 0;
    if (!written && stream == stdout) noteStandardOutputFailure(errno);
    return written;
}
} // namespace

void runTimeMessage(std::string_view line) {
    std::FILE* const chosen = chosenStream.load();
    std::FILE* const stream = chosen != nullptr ? chosen : stdout;
    if (stream != stdout) flushStandardOutput();
    // A stream that cannot be written (full, closed, open for reading) loses
    // no message: standard error has it too.
    if (!writeLine(stream, line) && stream != stderr) writeLine(stderr, line);
}

void setRunTimeMessageStream(std::FILE* stream) { chosenStream = stream; }

} // namespace tavix
