// The debugger hook. The status is kept; stepping and breakpoints are served
// once the debug server is part of the library.
#include "vm/debug/DebugManager.h"

#include "vm/Logger.h"
#include "vm/VM.h"

namespace tavix::vm {

DebugManager::DebugManager() : vm_instance(VM::getVMInstance(false)) {}

DebugManager* DebugManager::GetInstance() {
    static DebugManager* instance = new DebugManager();
    return instance;
}

void DebugManager::Process(uint64_t) {}

void DebugManager::SetDebugStatus(DebugStatus newStatus) {
    debug_status = newStatus;
    Logger::getInstance()->setDebugActive(debug_status != CONTINUE);
}

} // namespace tavix::vm
