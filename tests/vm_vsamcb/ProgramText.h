#pragma once
// Text of the test programs and of what they print: statements continued
// over several lines, and storage as TVXDBGMEM shows it.
#include <cstdint>
#include <string>
#include <vector>

namespace tavix::test {

// One statement over several lines: the first from column 10, the others
// from column 16, each but the last continued by an X in column 72.
std::string continued(const std::vector<std::string>& parts);

// Bytes of a control block, built by offset, as TVXDBGMEM ...,0 prints them.
class Bytes {
public:
    explicit Bytes(std::size_t length, uint8_t fill = 0) : bytes_(length, fill) {}
    Bytes& put(std::size_t offset, const std::vector<uint8_t>& values);
    Bytes& text(std::size_t offset, const std::string& chars);
    std::string dump() const;

private:
    std::vector<uint8_t> bytes_;
};

// Big-endian words as TVXDBGMEM ...,0 prints them.
std::string words(const std::vector<uint32_t>& values);

} // namespace tavix::test
