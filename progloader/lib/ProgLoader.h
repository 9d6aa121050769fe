#pragma once
// libprogloader: for native program loaders that keep assembler programs as
// modules in memory of their own. A program's load-interface library
// "<module path>_TAVIX_VM_LOAD.so" says how many bytes the module takes
// (NAME_TAVIX_VM_LOAD_SIZE) and fills them (NAME_TAVIX_VM_LOAD_COPY), NAME
// being the text after the last "/" of the module path, a program name of 1 to
// 18 letters, digits, @ # $ _ or -. Failures are reported on standard error
// with the prefix "[PROGLOADER:ERROR]". Usable from C and C++; installed as
// <tavix/ProgLoader.h>, the library is -lprogloader.

#define PROGLOADER_EXPORT __attribute__((visibility("default")))

#ifdef __cplusplus
extern "C" {
#endif

// The two functions a load interface exports (extern "C"), NAME being the program name:
//   int NAME_TAVIX_VM_LOAD_SIZE(int program_size);
//     the byte count the module takes, given the program's size in the
//     virtual machine; 0 is a failure.
//   int NAME_TAVIX_VM_LOAD_COPY(char* program_image, char* memory, int program_size);
//     fills memory from the program's image in the virtual machine; a
//     negative value is a failure.
typedef int (*progloader_load_size_function)(int program_size);
typedef int (*progloader_load_copy_function)(char* program_image, char* memory, int program_size);

// Loads program NAME into the virtual machine (searching the directories of
// LD_LIBRARY_PATH) and returns the byte count its load interface asks for;
// 0 on every failure. A negative count from the load interface is returned.
PROGLOADER_EXPORT int get_asm_module_size(char* module_path);
// Fills the memory at cob_ptr from program NAME, loaded before by
// get_asm_module_size. Returns 0, or -1 on every failure.
PROGLOADER_EXPORT int set_memory_asm_module(char* module_path, void* cob_ptr);

#ifdef __cplusplus
}
#endif
