// Standard output held aside for the miner's run.
#include "tools/vaded/StandardOutputCapture.h"

#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <iostream>

#include "vaded/Codegen/DocumentOutput.h"

namespace tavix_vaded {

namespace {

// No buffer area is set, so characters arrive through these two functions. Both report success,
// which keeps the stream from going into a failed state; not_eof is needed because returning eof
// would mean failure.
class Discard : public std::streambuf {
protected:
    int_type overflow(int_type c) override { return traits_type::not_eof(c); }
    std::streamsize xsputn(const char*, std::streamsize count) override { return count; }
};

} // namespace

std::streambuf& StandardOutputCapture::discard()
{
    static auto* const buffer = new Discard; // never destroyed
    return *buffer;
}

StandardOutputCapture::StandardOutputCapture()
{
    // Text buffered so far belongs to the real output and must leave before descriptor 1 is
    // redirected.
    std::cout.flush();
    std::fflush(stdout);
    savedBuffer_ = std::cout.rdbuf(&discard());
    savedDocumentFd_ = DocumentOutput::standardOutput();
    // The copy takes a free descriptor from 3 up, so it cannot land on a closed standard one.
    savedFd_ = ::fcntl(STDOUT_FILENO, F_DUPFD_CLOEXEC, 3);
    const int nowhere = ::open("/dev/null", O_WRONLY | O_CLOEXEC);
    if (savedFd_ >= 0 && nowhere >= 0) {
        ::dup2(nowhere, STDOUT_FILENO);
        DocumentOutput::setStandardOutput(savedFd_);
    }
    if (nowhere >= 0) {
        ::close(nowhere);
    }
}

StandardOutputCapture::~StandardOutputCapture()
{
    // Flushed while descriptor 1 is still redirected; later, leftover captured text would reach
    // the restored output.
    std::cout.flush();
    std::fflush(stdout);
    std::cout.rdbuf(savedBuffer_);
    if (savedFd_ >= 0) {
        ::dup2(savedFd_, STDOUT_FILENO);
        ::close(savedFd_);
    }
    DocumentOutput::setStandardOutput(savedDocumentFd_);
}

} // namespace tavix_vaded
