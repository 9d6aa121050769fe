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

    // The buffer std::cout writes to while captured: takes every character
    // and keeps none. It lives as long as the process, since streams made
    // during a capture (scanners' echo streams) keep using it.
    static std::streambuf& discard();

private:
    std::streambuf* savedBuffer_ = nullptr;
    int savedFd_ = -1;
    int savedDocumentFd_ = -1;
};

} // namespace tavix_vaded
