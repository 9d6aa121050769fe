// A load interface of one test module, built once per module: LOAD_NAME names
// it, LOAD_SIZE is what its SIZE function returns (an expression of
// programSize), and with LOAD_COPY_RESULT defined it has a COPY function that
// copies the program image and returns that value; both have the shapes
// <tavix/ProgLoader.h> declares.
#include <cstring>
#include <type_traits>

#include "progloader/lib/ProgLoader.h"

#define JOIN(a, b) a##b
#define SYMBOL(name, suffix) JOIN(name, suffix)

extern "C" int SYMBOL(LOAD_NAME, _TAVIX_VM_LOAD_SIZE)(int programSize) {
    (void)programSize;
    return LOAD_SIZE;
}
static_assert(std::is_same_v<decltype(&SYMBOL(LOAD_NAME, _TAVIX_VM_LOAD_SIZE)), progloader_load_size_function>);

#ifdef LOAD_COPY_RESULT
extern "C" int SYMBOL(LOAD_NAME, _TAVIX_VM_LOAD_COPY)(char* programImage, char* destination, int programSize) {
    std::memcpy(destination, programImage, static_cast<size_t>(programSize));
    return LOAD_COPY_RESULT;
}
static_assert(std::is_same_v<decltype(&SYMBOL(LOAD_NAME, _TAVIX_VM_LOAD_COPY)), progloader_load_copy_function>);
#endif
