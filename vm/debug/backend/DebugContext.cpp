// The debugger's view of the processor state.
#include "vm/debug/backend/DebugContext.h"

#include "vm/DataArea.h"
#include "vm/Loader.h"
#include "vm/Logger.h"
#include "vm/PSW.h"
#include "vm/Register.h"
#include "vm/VM.h"

namespace tavix::vm {

namespace {
// The return-to-caller address.
constexpr uint64_t kExitAddress = 8192;
// Equals the length of the register arrays here and in the packet; a larger count would run past
// their ends.
constexpr int kRegisterCount = 16;
} // namespace

// vm_instance is declared first, so it is set before loader_instance and psw are fetched through
// it.
DebugContext::DebugContext()
    : vm_instance(VM::getVMInstance(false)), loader_instance(vm_instance->getLoader()),
      logger(Logger::getInstance()), psw(vm_instance->getDataArea()->getPSW()) {}

DebugContext* DebugContext::GetInstance() {
    static DebugContext* instance = new DebugContext();
    return instance;
}

// Previous values are those of the last update, not of the last instruction. If R3 held 5 then and
// holds 9 now, previous is 5 and its state is true; a second update at once makes it false. The
// first update compares with zeros.
void DebugContext::ContextUpdate() {
    DataArea* dataArea = vm_instance->getDataArea();
    for (int n = 0; n < kRegisterCount; ++n) {
        previous_gpr[n] = current_gpr[n];
        current_gpr[n] = dataArea->getRegister(n)->getInt64Value();
        gpr_state[n] = current_gpr[n] != previous_gpr[n];
    }
    previous_cc = cc;
    cc = psw->getCC();
    pc = static_cast<uint64_t>(psw->getPC());
    amode = psw->getAMODE();

    packet.pc = pc;
    packet.cc = cc;
    packet.branch_flag = branch_flag ? 1 : 0;
    packet.branch_info = static_cast<int32_t>(branch_info);
    for (int n = 0; n < kRegisterCount; ++n)
        packet.gpr[n] = current_gpr[n];
}

// Each call is an update, so it also shifts the current values into the previous ones.
ContextWrapper DebugContext::GetContext() {
    ContextUpdate();
    return packet;
}

std::vector<TavixDebugInfo*> DebugContext::GetLocTbl() const { return loader_instance->getDebugLCTable(); }

std::vector<std::string> DebugContext::GetAsmiPath() const { return loader_instance->getAsmiPath(); }

void DebugContext::SetRegisterValue(int n, uint64_t value) {
    // Writes the machine's register directly; the packet shows it after the next ContextUpdate.
    vm_instance->getDataArea()->getRegister(n)->setUInt64Value(value);
}

void DebugContext::SetLogLevel(uint64_t level, uint64_t) { logger->setLogLevel(level); }

void DebugContext::SetBranchInfo(uint64_t target, uint64_t systemEnd, void*) {
    branch_flag = true;
    const auto address = static_cast<int64_t>(target);
    // The order of the tests decides the kind. With systemEnd 20000, target 8192 is EXIT although
    // it is below the limit, 12000 is SYSTEM_PROGRAM unless the loader finds a program there, and
    // 30000 without one is NEXT. Only the SYSTEM_PROGRAM case updates runtime_type.
    if (target == kExitAddress) {
        branch_info = BranchInfo::EXIT;
    } else if (loader_instance->findProgramELF(address) != nullptr) {
        branch_info = BranchInfo::EXTERNAL;
    } else if (target <= systemEnd) {
        branch_info = BranchInfo::SYSTEM_PROGRAM;
        runtime_type = loader_instance->findSystemProgramEnum(address);
    } else {
        branch_info = BranchInfo::NEXT;
    }
}

} // namespace tavix::vm
