#pragma once
// Program names a program hands to LINK, LOAD, DELETE and BLDL: 8 bytes in
// storage, used up to the first blank.
#include <algorithm>
#include <cstdint>
#include <string>

#include "vm/Memory.h"
#include "vm/ProgramName.h"

namespace tavix::vm {

inline constexpr std::size_t storedProgramNameWidth = 8;

// 1 to 8 letters, digits, @ # $, the first not a digit: never a path.
inline bool isStoredProgramName(const std::string& name) {
    return name.size() <= storedProgramNameWidth && isValidProgramName(name) &&
           name.find_first_of("_-") == std::string::npos && !(name[0] >= '0' && name[0] <= '9');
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
