#pragma once
// Helpers of the common_tests suite: output areas with guard bytes around them, and
// byte lists written by hand.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace tavix::test {

using Bytes = std::vector<uint8_t>;

// An output area of `size` bytes filled with `fill`, between guard bytes that no
// conversion may touch.
class GuardedArea {
public:
    static constexpr uint8_t guard = 0x5A;
    static constexpr size_t guardCount = 8;

    explicit GuardedArea(size_t size, uint8_t fill = 0xEE)
        : buffer_(guardCount, guard), size_(size)
    {
        buffer_.insert(buffer_.end(), size, fill);
        buffer_.insert(buffer_.end(), guardCount, guard);
    }

    uint8_t* data() { return buffer_.data() + guardCount; }
    size_t size() const { return size_; }
    Bytes contents() const
    {
        return Bytes(buffer_.begin() + guardCount, buffer_.begin() + guardCount + size_);
    }
    bool guardsIntact() const
    {
        for (size_t i = 0; i < guardCount; ++i) {
            if (buffer_[i] != guard || buffer_[guardCount + size_ + i] != guard) {
                return false;
            }
        }
        return true;
    }

private:
    Bytes buffer_;
    size_t size_;
};

inline std::string hex(const Bytes& bytes)
{
    static const char digits[] = "0123456789ABCDEF";
    std::string text;
    for (size_t i = 0; i < bytes.size(); ++i) {
        if (i != 0) {
            text += ' ';
        }
        text += digits[bytes[i] >> 4];
        text += digits[bytes[i] & 0xF];
    }
    return text;
}

} // namespace tavix::test
