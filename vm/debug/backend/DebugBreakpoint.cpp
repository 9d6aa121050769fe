// The addresses at which a running program stops for the debugger.
#include "vm/debug/backend/DebugBreakpoint.h"

#include "vm/Loader.h"
#include "vm/VM.h"

namespace tavix::vm {

namespace {

// erase returns the number of entries removed, so one lookup both tests and unsets. Toggling 4096
// twice gives SET, then UNSET. Only the address counts: a breakpoint set by label is also unset by
// its address or line.
BreakpointStatus toggle(std::map<uint64_t, std::string>& breakpoints, uint64_t address, const std::string& label) {
    if (breakpoints.erase(address) != 0)
        return BreakpointStatus::UNSET;
    breakpoints.emplace(address, label);
    return BreakpointStatus::SET;
}

} // namespace

// Line breakpoints name only the statements loaded when the store is made.
DebugBreakpoint::DebugBreakpoint() : loader_instance(VM::getVMInstance(false)->getLoader()) {
    debug_info = loader_instance->getDebugLCTable();
}

DebugBreakpoint* DebugBreakpoint::GetInstance() {
    static DebugBreakpoint* instance = new DebugBreakpoint();
    return instance;
}

// Any address is accepted, so this form never returns ERROR.
BreakpointStatus DebugBreakpoint::ToggleBreakpointByLC(uint64_t address) {
    return toggle(breakpoint_list, address, "");
}

// Asks the loader for its labels at each call. The first entry with this text wins; an unknown
// label gives ERROR and changes nothing.
BreakpointStatus DebugBreakpoint::ToggleBreakpointByLabel(const std::string& label) {
    for (const auto& [address, text] : loader_instance->getLabelMap()) {
        if (text == label)
            return toggle(breakpoint_list, static_cast<uint64_t>(address), label);
    }
    return BreakpointStatus::ERROR;
}

BreakpointStatus DebugBreakpoint::ToggleBreakpointByLineNumber(const std::string& program, int32_t line) {
    for (const TavixDebugInfo* record : debug_info) {
        // Both must match, as different programs can share a line number; only the first matching
        // record is toggled.
        if (record->GetLineNo() == line && record->GetProgramName() == program)
            return toggle(breakpoint_list, static_cast<uint64_t>(record->GetLocationCounter()), "");
    }
    return BreakpointStatus::ERROR;
}

} // namespace tavix::vm
