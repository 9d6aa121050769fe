/* A native loader written in C: the installed loader interface must compile as C. */
#include <stddef.h>
#include <tavix/ProgLoader.h>

int load_module(char* module_path, void* (*allocate)(size_t))
{
    const int size = get_asm_module_size(module_path);
    if (size <= 0)
        return -1;
    return set_memory_asm_module(module_path, allocate((size_t)size));
}
