#include "vm/Memory.h"

#include <sys/mman.h>

#include <cstdio>
#include <cstdlib>

#include "error/TavixErrorHandler.h"

namespace tavix::vm {

Memory::Memory() {
    // Anonymous and not reserved: the kernel hands out zero pages on first touch,
    // so creating the machine costs neither time nor resident memory.
    void* image = mmap(nullptr, kSize, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
    if (image == MAP_FAILED) {
        std::printf("CURRENT MEMORY USAGE (free -m)\n");
        std::fflush(stdout);
        const int rc = std::system("free -m");
        (void)rc;
        std::fflush(stdout);
        TavixErrorHandler::getErrorHandler()->assertNow(VM_OUT_OF_MEMORY, 255, static_cast<int>(kSize >> 20), 0);
    }
    memPtr = static_cast<uint8_t*>(image);
}

Memory::~Memory() {
    if (memPtr != nullptr) munmap(memPtr, kSize);
}

void Memory::protectionFault(uint64_t addr) {
    std::printf("TAVIX: TRYING TO ACCESS PROTECTED ADDRESS = [%d]\n", static_cast<int32_t>(static_cast<uint32_t>(addr)));
    std::fflush(stdout);
    std::exit(255);
}

} // namespace tavix::vm
