#pragma once
// Big-endian fields of a control block reached through a host pointer that
// was range-checked when the view was made.
#include <cstdint>
#include <string>

namespace tavix::vm::block {

inline uint8_t byteAt(const uint8_t* p, int off) { return p[off]; }
inline uint16_t halfAt(const uint8_t* p, int off) { return static_cast<uint16_t>(p[off] << 8 | p[off + 1]); }
inline uint32_t wordAt(const uint8_t* p, int off) {
    return static_cast<uint32_t>(p[off]) << 24 | static_cast<uint32_t>(p[off + 1]) << 16 |
           static_cast<uint32_t>(p[off + 2]) << 8 | p[off + 3];
}
// The word at `off` with its first byte ignored.
inline uint32_t addr24At(const uint8_t* p, int off) { return wordAt(p, off) & 0xFFFFFFu; }

inline void setByte(uint8_t* p, int off, uint8_t v) { p[off] = v; }
inline void setHalf(uint8_t* p, int off, uint16_t v) {
    p[off] = static_cast<uint8_t>(v >> 8);
    p[off + 1] = static_cast<uint8_t>(v);
}
inline void setWord(uint8_t* p, int off, uint32_t v) {
    setHalf(p, off, static_cast<uint16_t>(v >> 16));
    setHalf(p, off + 2, static_cast<uint16_t>(v));
}
// The low three bytes of `v` at `off` .. `off` + 2.
inline void setAddr24(uint8_t* p, int off, uint32_t v) {
    p[off] = static_cast<uint8_t>(v >> 16);
    setHalf(p, off + 1, static_cast<uint16_t>(v));
}

// The DD name of a DCB or ACB (8 bytes at offset 40): the characters up to the
// first blank, all 8 when there is none. A NUL before the first blank ends the
// run with VM_IO_DDNAME_CANNOT_INCLUDE_NULL.
constexpr int kDDNameOffset = 40;
constexpr int kDDNameLength = 8;
std::string ddnameOf(const uint8_t* block);
// Whether the block's DD name field reads as a name: no NUL before its first blank.
bool hasDdname(const uint8_t* block);

} // namespace tavix::vm::block
