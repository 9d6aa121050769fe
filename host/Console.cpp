#include "host/Console.h"

#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <string>

#include "common/files/DataSetRootPath.h"
#include "common/RunTimeMessage.h"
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

// The file TAVIX_CONSOLE names; empty for standard output, also when the file lies under the
// data-set root (a data set's file, by any name), which is said once per file named.
std::string consoleFile() {
    const char* file = std::getenv("TAVIX_CONSOLE");
    if (file == nullptr || *file == '\0') return "";
    const std::string cause = tavix::underDataSetRootCause(file, tavix::RootMatch::ByIdentity);
    if (cause.empty()) return file;
    static std::mutex mutex;
    static std::string refused;
    const std::lock_guard<std::mutex> hold(mutex);
    if (refused != file) {
        refused = file;
        tavix::runTimeMessage(std::string("TAVIX: TAVIX_CONSOLE=") + file + " is not written: " + cause +
                              "; console messages go to standard output");
    }
    return "";
}

} // namespace

extern "C" {

int console_display(const char* /*tag*/, int /*flags*/, const char* text, int length, const char* /*jobid*/,
                    int /*options*/) {
    if (length < 0 || (text == nullptr && length > 0)) return VEXA_ERR_BAD_REQUEST;
    std::string line(text != nullptr ? text : "", static_cast<std::size_t>(length));
    line += '\n';
    const std::string file = consoleFile();
    if (file.empty()) {
        const bool written = std::fwrite(line.data(), 1, line.size(), stdout) == line.size();
        return std::fflush(stdout) == 0 && written ? 0 : VEXA_ERR_IO;
    }
    // One write of the whole line, so that lines of several processes do not mix.
    const int fd = ::open(file.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0666);
    if (fd < 0) return VEXA_ERR_IO;
    const bool written = ::write(fd, line.data(), line.size()) == static_cast<ssize_t>(line.size());
    ::close(fd);
    return written ? 0 : VEXA_ERR_IO;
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
