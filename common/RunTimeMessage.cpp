#include "common/RunTimeMessage.h"

#include <fcntl.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>

namespace tavix {

namespace {
std::atomic<std::FILE*> chosenStream{nullptr};

// Standard output or error that the process was started without is held on
// /dev/null, open for reading: what is written to it then fails and is told,
// where the first file the process opened would have taken the descriptor and
// the writes.
[[maybe_unused]] const bool standardStreamsHeld = [] {
    for (const int fd : {STDOUT_FILENO, STDERR_FILENO}) {
        if (::fcntl(fd, F_GETFD) >= 0 || errno != EBADF) continue;
        const int held = ::open("/dev/null", O_RDONLY);
        if (held >= 0 && held != fd) {
            ::dup2(held, fd);
            ::close(held);
        }
    }
    return true;
}();

// True when the line and its end of line reached the stream's file.
bool writeLine(std::FILE* stream, std::string_view line) {
    const bool written = std::fwrite(line.data(), 1, line.size(), stream) == line.size();
    return std::fputc('\n', stream) != EOF && std::fflush(stream) == 0 && written;
}
} // namespace

void runTimeMessage(std::string_view line) {
    std::FILE* const chosen = chosenStream.load();
    std::FILE* const stream = chosen != nullptr ? chosen : stdout;
    if (stream != stdout) std::fflush(stdout);
    // A stream that cannot be written (full, closed, open for reading) loses
    // no message: standard error has it too.
    if (!writeLine(stream, line) && stream != stderr) writeLine(stderr, line);
}

void setRunTimeMessageStream(std::FILE* stream) { chosenStream = stream; }

} // namespace tavix
