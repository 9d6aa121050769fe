#pragma once
// Program names a program hands to LINK, LOAD, DELETE and BLDL: 8 bytes in
// storage, used up to the first blank.
#include <algorithm>
#include <cstdint>
#include <string>

#include "vm/Memory.h"

namespace tavix::vm {

inline constexpr std::size_t storedProgramNameWidth = 8;

// 1 to 8 letters, digits, @ # $, the first not a digit: never a path.
inline bool isStoredProgramName(const std::string& name) {
    if (name.empty() || name.size() > storedProgramNameWidth || (name[0] >= '0' && name[0] <= '9')) return false;
    for (char c : name) {
        const bool ok = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '@' ||
                        c == '#' || c == '$';
        if (!ok) return false;
    }
    return true;
}

// The name at `addr` up to the first blank (or NUL with `endAtNul`), all 8
// bytes when there is none; "" when that text is not a program name.
inline std::string storedProgramName(const Memory& memory, uint64_t addr, bool endAtNul = false) {
    std::string name(storedProgramNameWidth, ' ');
    memory.copyTavixToVirtual(name.data(), addr, storedProgramNameWidth);
    name.resize(std::min({name.find(' '), endAtNul ? name.find('\0') : std::string::npos, name.size()}));
    return isStoredProgramName(name) ? name : std::string();
}

} // namespace tavix::vm
