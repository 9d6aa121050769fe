#pragma once
// The debugger hook of the interpreter. Until the debug server exists the
// manager only keeps its status: Process returns at once.
#include <cstdint>

namespace tavix::vm {

class VM;

enum DebugStatus : int {
    CONTINUE = 0,
    STEP_OVER = 1,
    STEP_INTO = 2,
};

class DebugManager {
public:
    // The process-wide manager, created on first use with status CONTINUE and
    // no breakpoints; creating it obtains the virtual machine (batch mode).
    static DebugManager* GetInstance();

    // Called before every instruction the interpreter dispatches.
    void Process(uint64_t pc);

    void SetDebugStatus(DebugStatus status);
    DebugStatus GetDebugStatus() const { return status; }

    DebugManager(const DebugManager&) = delete;
    DebugManager& operator=(const DebugManager&) = delete;

private:
    DebugManager();

    VM* vm;
    DebugStatus status = CONTINUE;
};

} // namespace tavix::vm
