/*
 * Checks and extracts the blank-padded DD name that DCB and ACB views share.
 */
#include "vm/io_refactoring/wrapper/BlockBytes.h"

#include "vm/io_refactoring/IOFault.h"

namespace tavix::vm::block {

bool hasDdname(const uint8_t* block) {
    // The scan stops at the first blank, so "AB", blank, NUL passes while "AB", NUL fails.
    for (int i = 0; i < kDDNameLength && block[kDDNameOffset + i] != ' '; ++i)
        if (block[kDDNameOffset + i] == '\0') return false;
    return true;
}

std::string ddnameOf(const uint8_t* block) {
    if (!hasDdname(block)) ioAssert(VM_IO_DDNAME_CANNOT_INCLUDE_NULL);
    std::string name;
    for (int i = 0; i < kDDNameLength; ++i) {
        const char c = static_cast<char>(block[kDDNameOffset + i]);
        if (c == ' ') break;
        name.push_back(c);
    }
    return name;
}

} // namespace tavix::vm::block
