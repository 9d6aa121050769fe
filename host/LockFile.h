#pragma once
// Advisory locks of the process: files under <data-set root>/locks whose
// names are the hexadecimal of the locked name, held with flock.
#include <string>
#include <string_view>

namespace tavix::host {

// The lock-file name of `name`: its bytes in hexadecimal; a name too long for
// a file name keeps its first bytes and gets a hash of the whole appended.
std::string lockFileName(std::string_view name);

// Opens (creating) <root>/locks/<lockFileName(name)>; the descriptor or -1.
int openLockFile(std::string_view name);

} // namespace tavix::host
