#pragma once
// A 64-bit hash of a run of bytes, fed in pieces of any size: the same bytes give the
// same hash however they are cut. Eight bytes a step, no allocation, async-signal-safe;
// it tells bytes apart, it does not resist an attacker.
#include <cstddef>
#include <cstdint>
#include <cstring>

namespace tavix {

class ContentHash {
public:
    void add(const void* data, std::size_t size) noexcept
    {
        const auto* bytes = static_cast<const unsigned char*>(data);
        length_ += size;
        while (size > 0 && (tailSize_ > 0 || size < sizeof(std::uint64_t))) {
            tail_[tailSize_++] = *bytes++;
            --size;
            if (tailSize_ == sizeof tail_) {
                mix(word(tail_));
                tailSize_ = 0;
            }
        }
        for (; size >= sizeof(std::uint64_t); bytes += sizeof(std::uint64_t), size -= sizeof(std::uint64_t)) {
            mix(word(bytes));
        }
        while (size > 0) {
            tail_[tailSize_++] = *bytes++;
            --size;
        }
    }

    std::uint64_t value() const noexcept
    {
        std::uint64_t last = 0;
        std::memcpy(&last, tail_, tailSize_);
        std::uint64_t hash = round(round(state_, last), length_);
        hash ^= hash >> 33;
        hash *= kPrime2;
        hash ^= hash >> 29;
        hash *= kPrime3;
        return hash ^ (hash >> 32);
    }

private:
    static constexpr std::uint64_t kPrime1 = 0x9E3779B185EBCA87ULL;
    static constexpr std::uint64_t kPrime2 = 0xC2B2AE3D27D4EB4FULL;
    static constexpr std::uint64_t kPrime3 = 0x165667B19E3779F9ULL;

    static std::uint64_t word(const unsigned char* bytes) noexcept
    {
        std::uint64_t value = 0;
        std::memcpy(&value, bytes, sizeof value);
        return value;
    }
    static std::uint64_t round(std::uint64_t state, std::uint64_t input) noexcept
    {
        state += input * kPrime2;
        state = (state << 31) | (state >> 33);
        return state * kPrime1;
    }
    void mix(std::uint64_t input) noexcept { state_ = round(state_, input); }

    std::uint64_t state_ = kPrime3;
    std::uint64_t length_ = 0;
    unsigned char tail_[8] = {};
    std::size_t tailSize_ = 0;
};

inline std::uint64_t contentHash(const void* data, std::size_t size) noexcept
{
    ContentHash hash;
    hash.add(data, size);
    return hash.value();
}

} // namespace tavix
