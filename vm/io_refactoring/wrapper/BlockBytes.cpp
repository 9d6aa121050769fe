#include "vm/io_refactoring/wrapper/BlockBytes.h"

#include "vm/io_refactoring/IOFault.h"

namespace tavix::vm::block {

std::string ddnameOf(const uint8_t* block) {
    std::string name;
    for (int i = 0; i < kDDNameLength; ++i) {
        const char c = static_cast<char>(block[kDDNameOffset + i]);
        if (c == ' ') break;
        if (c == '\0') ioAssert(VM_IO_DDNAME_CANNOT_INCLUDE_NULL);
        name.push_back(c);
    }
    return name;
}

} // namespace tavix::vm::block
