#pragma once
// What a tavixds command prints: buffered, written to descriptor 1, and the cause
// of the first write that fails kept to be told. What follows a failed write is
// dropped. A standard output the process was started without is held on
// /dev/null, open for reading (common/StandardDescriptors.h): writing it fails
// with "Bad file descriptor" rather than reaching a file the command opened.
#include <array>
#include <streambuf>
#include <string>

namespace tavix::ds {

class StandardOutput : public std::streambuf {
public:
    StandardOutput() { setp(buffer_.data(), buffer_.data() + buffer_.size()); }

    // Writes what is buffered: empty when everything printed reached standard
    // output, else "cannot write standard output: <cause>".
    std::string finish();

protected:
    int_type overflow(int_type c) override;
    int sync() override { return drain() ? 0 : -1; }

private:
    // Writes the buffer out and empties it; false once a write has failed.
    bool drain();

    std::array<char, 1 << 16> buffer_{};
    int error_ = 0;
};

} // namespace tavix::ds
