#pragma once
// Holds the process's standard output away from the terminal while the miner
// runs: the std::cout stream and descriptor 1 (the C streams and every code
// that writes to it) both lead nowhere, and documents named "stdout" go to a
// copy of the original descriptor. Everything is put back on destruction.
#include <ostream>
#include <streambuf>

namespace tavix_vaded {

class StandardOutputCapture {
public:
    StandardOutputCapture();
    ~StandardOutputCapture();
    StandardOutputCapture(const StandardOutputCapture&) = delete;
    StandardOutputCapture& operator=(const StandardOutputCapture&) = delete;

private:
    // Takes every character and keeps none.
    class Discard : public std::streambuf {
    protected:
        int_type overflow(int_type c) override { return traits_type::not_eof(c); }
        std::streamsize xsputn(const char*, std::streamsize count) override { return count; }
    };

    Discard discard_;
    std::streambuf* savedBuffer_ = nullptr;
    int savedFd_ = -1;
    int savedDocumentFd_ = -1;
};

} // namespace tavix_vaded
