// Watched ranges of storage.
#include "vm/debug/backend/DebugMemory.h"

#include "vm/DataArea.h"
#include "vm/Memory.h"
#include "vm/VM.h"

namespace tavix::vm {

DebugMemory::DebugMemory()
    : vm_instance(VM::getVMInstance(false)), loader_instance(vm_instance->getLoader()),
      memory(vm_instance->getDataArea()->getMemory()) {}

DebugMemory* DebugMemory::GetInstance() {
    static DebugMemory* instance = new DebugMemory();
    return instance;
}

bool DebugMemory::AddWatchMemory(uint64_t address, int32_t length) {
    // The storage service ends the process on a range outside storage, so such
    // a range is refused here, before it takes a watch number.
    if (length < 1 || length > kMaxWatchLength || !Memory::inRange(address, static_cast<uint64_t>(length)))
        return false;
    const int32_t index = ++g_watch_memory_index;
    MemoryWrapper watch;
    watch.index = index;
    watch.address = address;
    watch.length = length;
    watch.data.assign(static_cast<size_t>(length), 0);
    watch_memory.emplace(index, std::move(watch));
    return true;
}

bool DebugMemory::RemoveWatchMemory(int32_t index) { return watch_memory.erase(index) != 0; }

void DebugMemory::ContextUpdate() {
    for (auto& [index, watch] : watch_memory)
        memory->copyTavixToVirtual(watch.data.data(), watch.address, watch.data.size());
}

std::map<int32_t, MemoryWrapper> DebugMemory::GetWatchMemory() {
    ContextUpdate();
    return watch_memory;
}

} // namespace tavix::vm
