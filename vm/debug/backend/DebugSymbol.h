#pragma once
// Program symbols the debugger watches, and writing a symbol's value.
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "vm/InternalSymbol.h"

namespace tavix::vm {

class VM;
class Loader;
class Memory;

struct DebugSymbolWrapper {
    bool changed = false;
    InternalSymbol symbol_data;
    std::string program_name;
    int32_t length = 0; // end of the part shown, from the symbol's start
    int32_t offset = 0; // first byte shown
    std::vector<uint8_t> previous_data; // the whole value as last copied
};

class DebugSymbol {
public:
    static DebugSymbol* GetInstance();

    // False when the loader has no such symbol, or when the part asked for
    // breaks 0 <= offset <= length <= the symbol's length (length 0: whole).
    bool AddWatchSymbol(const std::string& program, const std::string& symbol, int32_t length, int32_t offset);
    bool AddWatchSymbol(const std::string& symbol, int32_t length, int32_t offset);
    std::string GetCurrentProgram();
    bool SetSymbol(const std::string& program, const std::string& symbol, const std::string& value);
    void ContextUpdate();
    std::map<std::string, DebugSymbolWrapper> GetSymbol();

    DebugSymbol(const DebugSymbol&) = delete;
    DebugSymbol& operator=(const DebugSymbol&) = delete;

private:
    DebugSymbol();

    std::map<std::string, DebugSymbolWrapper> watch_symbols;
    std::string current_program_name;
    VM* vm_instance;
    Loader* loader_instance;
    Memory* memory;
};

} // namespace tavix::vm
