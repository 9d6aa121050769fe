// Writing a finished document to its file or standard stream.
#include "vaded/Codegen/DocumentOutput.h"

#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <iostream>

#include "common/CommittedFile.h"

namespace tavix_vaded {

namespace {

int standardOutputFd = STDOUT_FILENO;

bool writeAll(int fd, std::string_view text, std::string& error)
{
    while (!text.empty()) {
        const ssize_t written = ::write(fd, text.data(), text.size());
        if (written < 0) {
            if (errno == EINTR) {
                continue;
            }
            error = std::strerror(errno);
            return false;
        }
        text.remove_prefix(static_cast<std::size_t>(written));
    }
    return true;
}

} // namespace

int DocumentOutput::standardOutput()
{
    return standardOutputFd;
}

void DocumentOutput::setStandardOutput(int fd)
{
    standardOutputFd = fd;
}

bool DocumentOutput::write(const std::string& name, std::string_view text, std::string& error)
{
    if (name == "stdout") {
        return writeAll(standardOutputFd, text, error);
    }
    if (name == "stderr") {
        std::cerr << std::flush;
        return writeAll(STDERR_FILENO, text, error);
    }
    return tavix::writeFileWhole(name, text, error);
}

} // namespace tavix_vaded
