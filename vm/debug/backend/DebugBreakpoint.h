/*
 * Keeps the stop addresses in one map that the three toggles change and the debugger hook queries.
 * The map's text is the label for a breakpoint set by label and empty for the others. Toggling by
 * line or label first resolves to an address.
 */
#pragma once
// The addresses at which a running program stops for the debugger.
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "vm/TavixDebugInfo.h"

namespace tavix::vm {

class Loader;

// Result of a toggle; callers test the ERROR bit.
enum class BreakpointStatus : int { ERROR = 1, UNSET = 2, SET = 4 };

class DebugBreakpoint {
public:
    static DebugBreakpoint* GetInstance();

    bool IsBreakpoint(uint64_t address) const { return !breakpoint_list.empty() && breakpoint_list.count(address) != 0; }
    bool IsEmpty() const { return breakpoint_list.empty(); }
    BreakpointStatus ToggleBreakpointByLC(uint64_t address);
    BreakpointStatus ToggleBreakpointByLabel(const std::string& label);
    BreakpointStatus ToggleBreakpointByLineNumber(const std::string& program, int32_t line);
    // Returns a copy, so changing it does not move any breakpoint.
    std::map<uint64_t, std::string> GetBreakpointList() const { return breakpoint_list; }
    void ClearBreakpoint() { breakpoint_list.clear(); }

    DebugBreakpoint(const DebugBreakpoint&) = delete;
    DebugBreakpoint& operator=(const DebugBreakpoint&) = delete;

private:
    DebugBreakpoint();

    std::map<uint64_t, std::string> breakpoint_list;
    // Taken once in the constructor; the records are not freed here.
    std::vector<TavixDebugInfo*> debug_info;
    Loader* loader_instance;
};

} // namespace tavix::vm
