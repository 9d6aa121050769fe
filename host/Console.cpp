#include "host/Console.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>

#include "common/files/DataSetRootPath.h"
#include "common/files/FileIdentity.h"
#include "common/files/OutputPath.h"
#include "common/LostOutput.h"
#include "common/RunTimeMessage.h"
#include "common/StandardOutputFailure.h"
#include "host/VexaCodes.h"

namespace {

// The reply source: standard input, or the file TAVIX_REPLY names (kept open
// so that replies are its successive lines).
std::FILE* replySource() {
    static std::FILE* source = nullptr;
    static std::string sourceName;
    const char* name = std::getenv("TAVIX_REPLY");
    const std::string wanted = name != nullptr && *name != '\0' ? name : "";
    if (source != nullptr && wanted == sourceName) return source;
    if (source != nullptr && source != stdin) std::fclose(source);
    sourceName = wanted;
    source = wanted.empty() ? stdin : std::fopen(wanted.c_str(), "r");
    return source;
}

// The console file, opened once for the TAVIX_CONSOLE it was named by (again when the
// variable changes): -1 for standard output.
struct ConsoleFile {
    bool chosen = false;
    std::string named;
    int fd = -1;
};

constexpr int kNotOpened = -2;

// Opens `file` for appending (never hanging on a FIFO), checked on what was opened (a data
// set's file by any name, or a file in one of the root's folders, is refused, which is said):
// its descriptor; -1 for standard output when refused; kNotOpened.
int openConsole(const std::string& file) {
    using tavix::RootMatch;
    using tavix::underDataSetRootCause;
    using tavix::whereUnderDataSetRoot;
    constexpr int kFlags = O_WRONLY | O_APPEND | O_CREAT | O_NOCTTY | O_NONBLOCK | O_CLOEXEC;
    const tavix::OutputPlace place = tavix::outputPlace(file);
    std::string cause;
    int fd = -1;
    if (place.kind == tavix::OutputPlace::Kind::File) {
        const tavix::FolderEntry entry(place.path);
        // No file is made in a data-set folder, not even for a moment.
        cause = underDataSetRootCause(whereUnderDataSetRoot(&entry, nullptr, RootMatch::ByName), place.path);
        if (cause.empty() && (fd = entry.open(kFlags, 0666)) >= 0) {
            const std::optional<tavix::FileIdentity> opened = entry.identityOf(fd);
            const auto where = whereUnderDataSetRoot(&entry, opened ? &*opened : nullptr, RootMatch::ByIdentity);
            cause = underDataSetRootCause(where, place.path);
        }
    } else {
        fd = place.kind == tavix::OutputPlace::Kind::Descriptor ? ::fcntl(place.descriptor, F_DUPFD_CLOEXEC, 0)
                                                                : ::open(place.path.c_str(), kFlags, 0666);
        if (fd >= 0) cause = underDataSetRootCause(whereUnderDataSetRoot(fd), tavix::pathOfDescriptor(fd));
    }
    if (!cause.empty()) {
        if (fd >= 0) ::close(fd);
        tavix::runTimeMessage("TAVIX: TAVIX_CONSOLE=" + file + " is not written: " + cause +
                              "; console messages go to standard output");
        return -1;
    }
    if (fd < 0) return kNotOpened;
    ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    return fd;
}

// The descriptor console lines are written to, `console` held: -1 for standard output, or
// kNotOpened (tried again at the next line).
int consoleDescriptor(ConsoleFile& console) {
    const char* named = std::getenv("TAVIX_CONSOLE");
    const std::string_view wanted = named != nullptr ? named : "";
    if (console.chosen && console.named == wanted) return console.fd;
    if (console.fd >= 0) ::close(console.fd);
    console = {false, std::string(wanted), -1};
    const int fd = wanted.empty() ? -1 : openConsole(console.named);
    if (fd == kNotOpened) return fd;
    console.chosen = true;
    console.fd = fd;
    return fd;
}

} // namespace

extern "C" {

int console_display(const char* /*tag*/, int /*flags*/, const char* text, int length, const char* /*jobid*/,
                    int /*options*/) {
    if (length < 0 || (text == nullptr && length > 0)) return VEXA_ERR_BAD_REQUEST;
    std::string line(text != nullptr ? text : "", static_cast<std::size_t>(length));
    line += '\n';
    // Kept for exit hooks: never destroyed.
    static auto* mutex = new std::mutex;
    static auto* console = new ConsoleFile;
    const std::lock_guard<std::mutex> hold(*mutex);
    const int fd = consoleDescriptor(*console);
    const int openError = errno;
    std::string cause;
    if (fd == kNotOpened) {
        cause = "cannot open TAVIX_CONSOLE=" + console->named + ": " + std::strerror(openError);
    } else if (fd < 0) {
        // A failure is noted for the stream's other writers: what they had buffered is lost with the line.
        errno = 0;
        if (std::fwrite(line.data(), 1, line.size(), stdout) == line.size() && std::fflush(stdout) == 0) return 0;
        tavix::noteStandardOutputFailure(errno);
        cause = "cannot write standard output: " + tavix::standardOutputFailure();
    } else {
        // One write of the whole line, so that lines of several processes do not mix.
        errno = 0;
        if (::write(fd, line.data(), line.size()) == static_cast<ssize_t>(line.size())) return 0;
        cause = "cannot write TAVIX_CONSOLE=" + console->named + ": " + std::strerror(errno != 0 ? errno : EIO);
    }
    // A line the console did not take fails the step as a lost report does.
    line.pop_back();
    tavix::lineLost("TAVIX: console line", cause, line);
    return VEXA_ERR_IO;
}

int console_accept(const char* /*tag*/, int /*flags*/, char* buffer, int length, const char* /*jobid*/,
                   int /*options*/) {
    if (length < 0 || (buffer == nullptr && length > 0)) return VEXA_ERR_BAD_REQUEST;
    if (length > 0) std::memset(buffer, ' ', static_cast<std::size_t>(length));
    std::FILE* source = replySource();
    if (source == nullptr) return VEXA_ERR_IO;
    std::fflush(stdout);  // the question shows before the answer is read
    // The reply is the line's first `length` bytes; the rest of the line is read past.
    int count = 0;
    for (int c = std::getc(source); c != EOF && c != '\n'; c = std::getc(source))
        if (count < length) buffer[count++] = static_cast<char>(c);
    return 0;
}
}
