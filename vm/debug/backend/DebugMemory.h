#pragma once
// Ranges of storage the debugger watches; every stop carries their bytes.
#include <cstdint>
#include <map>
#include <vector>

namespace tavix::vm {

class VM;
class Loader;
class Memory;

struct MemoryWrapper {
    int32_t index = 0;
    uint64_t address = 0;
    int32_t length = 0;
    std::vector<uint8_t> data; // the bytes last copied
};

class DebugMemory {
public:
    // Longest range one watch may cover.
    static constexpr int32_t kMaxWatchLength = 32768;

    static DebugMemory* GetInstance();

    // False (and no watch) unless 1 <= length <= kMaxWatchLength and the range
    // lies wholly inside storage; otherwise the next watch number is used.
    bool AddWatchMemory(uint64_t address, int32_t length);
    bool RemoveWatchMemory(int32_t index);
    void ContextUpdate();
    std::map<int32_t, MemoryWrapper> GetWatchMemory();

    DebugMemory(const DebugMemory&) = delete;
    DebugMemory& operator=(const DebugMemory&) = delete;

private:
    DebugMemory();

    std::map<int32_t, MemoryWrapper> watch_memory;
    int32_t g_watch_memory_index = 0;
    VM* vm_instance;
    Loader* loader_instance;
    Memory* memory;
};

} // namespace tavix::vm
