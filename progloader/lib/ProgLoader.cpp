/*
 * Serves a native loader in two steps: one call loads a program into the virtual machine and asks
 * the program's load interface how many bytes it needs, the other has that interface fill the
 * caller's memory. Both split the module path first, then take the image and its size from the
 * virtual machine and look up a function named after the program. Nothing is kept here between the
 * calls. The loaded program stays with the virtual machine, so the size call has to come before
 * the fill call.
 */
#include "progloader/lib/ProgLoader.h"

#include <dlfcn.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "vm/ProgramName.h"
#include "vm/TavixVM.h"

namespace {

// A module path split: NAME and the load-interface path without ".so".
struct Module {
    std::string name;
    std::string loadInterface;
};

// The text after the last "/" must be a program name as the loader takes it.
bool splitModulePath(const char* modulePath, Module& module) {
    const std::string path = modulePath == nullptr ? "" : modulePath;
    // A null path has become "" and fails here like any path without a slash: "PAY01" is refused,
    // "./PAY01" is taken.
    const std::string::size_type slash = path.rfind('/');
    if (slash == std::string::npos) {
        std::fprintf(stderr, "[PROGLOADER:ERROR] MODULE PATH INVALID = %s\n", path.c_str());
        return false;
    }
    module.name = path.substr(slash + 1);
    if (!tavix::vm::isValidProgramName(module.name)) {
        std::fprintf(stderr,
                     "[PROGLOADER:ERROR] MODULE PATH INVALID = %s: \"%s\" AFTER THE LAST / IS NO PROGRAM NAME "
                     "(1 TO %zu LETTERS, DIGITS, @ # $ _ -)\n",
                     path.c_str(), module.name.c_str(), tavix::vm::programNameWidth);
        return false;
    }
    // "/opt/m/PAY01" gives the name PAY01 and the load interface "/opt/m/PAY01_TAVIX_VM_LOAD";
    // ".so" is added where the library is opened or reported.
    module.loadInterface = path + "_TAVIX_VM_LOAD";
    return true;
}

// Loads program NAME along the directories of LD_LIBRARY_PATH; a failure says where it looked.
bool loadProgram(const Module& module) {
    const char* libraryPath = std::getenv("LD_LIBRARY_PATH");
    // Only a result above 0 counts as loaded. An unset LD_LIBRARY_PATH is passed on as an empty
    // string.
    if (TAVIX_VM_LOAD(module.name.c_str(), libraryPath == nullptr ? "" : libraryPath) > 0)
        return true;
    std::fprintf(stderr,
                 "[PROGLOADER:ERROR] PROGRAM %s NOT LOADED: NO %s.asmo WITH ENTRY %s ALONG LD_LIBRARY_PATH = %s\n",
                 module.name.c_str(), module.name.c_str(), module.name.c_str(),
                 libraryPath == nullptr || *libraryPath == '\0' ? "(NOT SET)" : libraryPath);
    return false;
}

// A function of the load interface, from the process or else from its library.
void* findLoadFunction(const Module& module, const std::string& symbol) {
    const std::string library = module.loadInterface + ".so";
    void* function = TAVIX_VM_DLSYM(library.c_str(), symbol.c_str());
    if (function != nullptr)
        return function;
    // A library that opened but lacks the symbol is closed again, which
    // leaves the dynamic loader without an error text.
    const char* reason = dlerror();
    // Reading dlerror also clears it, so its one result is kept for both the test and the message.
    if (reason != nullptr)
        std::fprintf(stderr, "%s\n", reason);
    else
        std::fprintf(stderr, "%s: no symbol %s\n", library.c_str(), symbol.c_str());
    std::fprintf(stderr, "[PROGLOADER:ERROR] FUNCTION %s OR LOAD INTERFACE %s.so NOT FOUND\n", symbol.c_str(),
                 module.loadInterface.c_str());
    return nullptr;
}

} // namespace

extern "C" int get_asm_module_size(char* module_path) {
    Module module;
    if (!splitModulePath(module_path, module))
        return 0;
    if (!loadProgram(module))
        return 0;
    void* image = nullptr;
    int programSize = 0;
    TAVIX_GET_PROGRAM_INFO(module.name.c_str(), image, programSize);
    if (image == nullptr)
        return 0;
    const std::string symbol = module.name + "_TAVIX_VM_LOAD_SIZE";
    // A looked-up symbol carries no type, so the cast holds only if the interface exports exactly
    // this signature with C linkage.
    auto size = reinterpret_cast<progloader_load_size_function>(findLoadFunction(module, symbol));
    if (size == nullptr)
        return 0;
    const int bytes = size(programSize);
    if (bytes == 0)
        std::fprintf(stderr, "[PROGLOADER:ERROR] FUNCTION %s IN LOAD INTERFACE %s.so RETURNED SIZE INVALID\n",
                     symbol.c_str(), module.loadInterface.c_str());
    return bytes;
}

extern "C" int set_memory_asm_module(char* module_path, void* cob_ptr) {
    Module module;
    if (!splitModulePath(module_path, module))
        return -1;
    void* image = nullptr;
    int programSize = 0;
    // There is no loadProgram on this path: it relies on the image that get_asm_module_size
    // brought in, and a null image ends the call.
    TAVIX_GET_PROGRAM_INFO(module.name.c_str(), image, programSize);
    if (image == nullptr)
        return -1;
    const std::string symbol = module.name + "_TAVIX_VM_LOAD_COPY";
    auto copy = reinterpret_cast<progloader_load_copy_function>(findLoadFunction(module, symbol));
    if (copy == nullptr)
        return -1;
    // programSize is the size in the virtual machine, not the count the size function returned.
    // The memory at cob_ptr must already have room for that count, as no length for it is passed
    // on.
    if (copy(static_cast<char*>(image), static_cast<char*>(cob_ptr), programSize) < 0) {
        std::fprintf(stderr, "[PROGLOADER:ERROR] FUNCTION %s IN LOAD INTERFACE %s.so RETURNED INVALID VALUE\n",
                     symbol.c_str(), module.loadInterface.c_str());
        return -1;
    }
    return 0;
}
