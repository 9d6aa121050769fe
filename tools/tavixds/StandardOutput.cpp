/*
 * Collects output in a stream buffer and writes it out when the buffer fills, on a flush or in
 * finish. Once error_ is set it stays, so later drains write nothing and report failure.
 */
#include "StandardOutput.h"

#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace tavix::ds {

std::string StandardOutput::finish() {
    if (drain()) return "";
    return std::string("cannot write standard output: ") + std::strerror(error_);
}

StandardOutput::int_type StandardOutput::overflow(int_type c) {
    if (!drain()) return traits_type::eof();
    // The buffer has just been emptied, so a character fits; eof brings none to store, and not_eof
    // reports success.
    if (traits_type::eq_int_type(c, traits_type::eof())) return traits_type::not_eof(c);
    *pptr() = traits_type::to_char_type(c);
    pbump(1);
    return c;
}

bool StandardOutput::drain() {
    const char* next = pbase();
    while (error_ == 0 && next < pptr()) {
        const ssize_t written = ::write(STDOUT_FILENO, next, static_cast<std::size_t>(pptr() - next));
        if (written > 0) {
            next += written;
        } else if (written == 0 || errno != EINTR) {
            // A write of 0 bytes sets no errno, so EIO is recorded; after EINTR the loop tries
            // again.
            error_ = written == 0 ? EIO : errno;
        }
    }
    setp(buffer_.data(), buffer_.data() + buffer_.size());
    return error_ == 0;
}

} // namespace tavix::ds
