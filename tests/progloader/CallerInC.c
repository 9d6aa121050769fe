/* A native loader written in C: the installed loader interface must compile as C. */
#include <stddef.h>
#include <string.h>
#include <tavix/ProgLoader.h>

int load_module(char* module_path, void* (*allocate)(size_t))
{
    const int size = get_asm_module_size(module_path);
    if (size <= 0)
        return -1;
    return set_memory_asm_module(module_path, allocate((size_t)size));
}

/* A load interface written in C, held to the shapes the header declares. */
int CALLER_TAVIX_VM_LOAD_SIZE(int program_size)
{
    return program_size;
}

int CALLER_TAVIX_VM_LOAD_COPY(char* program_image, char* memory, int program_size)
{
    memcpy(memory, program_image, (size_t)program_size);
    return 0;
}

progloader_load_size_function caller_size = CALLER_TAVIX_VM_LOAD_SIZE;
progloader_load_copy_function caller_copy = CALLER_TAVIX_VM_LOAD_COPY;
