#pragma once
// Program and entry names as the loader accepts them.
#include <cstddef>
#include <string_view>

namespace tavix::vm {

// Longest program or entry name (the name field of the object records).
inline constexpr size_t programNameWidth = 18;

// Letters, digits, @ # $ _ and -, 1 to programNameWidth characters. Such a name never
// names a path, so a file built from it stays in its directory.
inline bool isValidProgramName(std::string_view name) {
    if (name.empty() || name.size() > programNameWidth)
        return false;
    for (char c : name) {
        const bool ok = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '@' ||
                        c == '#' || c == '$' || c == '_' || c == '-';
        if (!ok)
            return false;
    }
    return true;
}

} // namespace tavix::vm
