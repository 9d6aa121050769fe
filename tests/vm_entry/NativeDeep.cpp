// Native program DEEPN, called from the assembler program DEEP: runs DEEP in
// a nested entry on its first parameter (DEEP's count, in storage) and returns
// DEEP's result.
#include "vm/TavixVM.h"

extern "C" int DEEPN_TAVIX_VM_EXIT(char* count, char*, char*, char*, char*, char*, char*, char*, char*, char*) {
    tavix_param param{4, 0, count, nullptr};
    return TAVIX_VM_ENTRY("DEEP", &param, 1);
}
