#include "vm/Memory.h"

#include <link.h>
#include <sys/auxv.h>
#include <sys/mman.h>
#include <sys/resource.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>

#include "common/files/StepEnd.h"
#include "error/TavixErrorHandler.h"
#include "vm/InterruptHandler.h"

namespace tavix::vm {

namespace {

// Where the image should start: right above the highest loaded object, so that its
// first pages (low storage, the stubs, the first programs) share page tables with
// mappings that exist already; a new page table costs far more than a page on
// virtualized hosts. Null (the kernel's choice) when the image would come within
// the stack's reach there. A hint the kernel cannot honour is ignored by it.
void* imagePlacement() {
    uintptr_t top = 0;
    dl_iterate_phdr(
        [](dl_phdr_info* info, size_t, void* data) {
            auto& highest = *static_cast<uintptr_t*>(data);
            for (int i = 0; i < info->dlpi_phnum; ++i) {
                const ElfW(Phdr)& segment = info->dlpi_phdr[i];
                if (segment.p_type == PT_LOAD)
                    highest = std::max<uintptr_t>(highest, info->dlpi_addr + segment.p_vaddr + segment.p_memsz);
            }
            return 0;
        },
        &top);
    const uintptr_t page = getauxval(AT_PAGESZ);
    const uintptr_t stackTop = getauxval(AT_RANDOM); // random bytes at the top of the main stack
    rlimit stack{};
    if (top == 0 || page == 0 || stackTop == 0 || getrlimit(RLIMIT_STACK, &stack) != 0 ||
        stack.rlim_cur == RLIM_INFINITY)
        return nullptr;
    const uintptr_t start = (top + page - 1) & ~(page - 1);
    const uintptr_t stackRoom = std::max<uintptr_t>(stack.rlim_cur, uintptr_t{256} << 20);
    if (start > stackTop || stackTop - start < Memory::kSize + stackRoom)
        return nullptr;
    return reinterpret_cast<void*>(start);
}

} // namespace

Memory::Memory() {
    // Anonymous and not reserved: the kernel hands out zero pages on first touch,
    // so creating the machine costs neither time nor resident memory.
    void* image = mmap(imagePlacement(), kSize, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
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
    // Storage the program cannot reach: the protection exception of the
    // instruction, to its SPIE exit or ending the step.
    const InterruptHandler* handler = InterruptHandler::current();
    if (handler != nullptr) handler->raiseFromAccessor(InterruptHandler::PROTECTION, "ADDRESS OUTSIDE THE STORAGE");
    endStepByAbend(255); // storage without a machine: the program's own abend all the same
}

} // namespace tavix::vm
