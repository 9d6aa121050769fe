#pragma once
// The debugger hook of the interpreter and the centre of the debug server.
//
// The interpreter's fast path never calls Process; the Logger's slow-path flag
// (setDebugActive) is kept on while the status is not CONTINUE or any
// breakpoint is set, so Process sees every instruction that can stop.
#include <cstdint>
#include <memory>
#include <string>

namespace tavix::vm {

class VM;
class CommandManager;

enum DebugStatus : int {
    CONTINUE = 0,
    STEP_OVER = 1,
    STEP_INTO = 2,
};

class DebugManager {
public:
    static DebugManager* GetInstance();

    // Called before every instruction the interpreter dispatches on its slow path.
    void Process(uint64_t pc);
    void DebugInit();

    void SetDebugStatus(DebugStatus status);
    DebugStatus GetDebugStatus() const { return debug_status; }
    void SetDebugSuspend(bool flag) { debug_suspend = flag; }

    DebugManager(const DebugManager&) = delete;
    DebugManager& operator=(const DebugManager&) = delete;

private:
    DebugManager();
    // Keeps the interpreter on its slow path while a stop is possible.
    void UpdateSlowPath();

    std::string protocol_version;
    std::string protocol_type;
    bool debug_suspend = true;
    bool debug_init_flag = false;
    DebugStatus debug_status = CONTINUE;
    std::unique_ptr<CommandManager> cmd_manager;
    VM* vm_instance;
};

} // namespace tavix::vm
