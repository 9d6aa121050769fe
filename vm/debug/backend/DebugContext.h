#pragma once
// The debugger's view of the processor state: registers, condition code, PC.
#include <cstdint>
#include <string>
#include <vector>

#include "common/CommDef.h"
#include "vm/TavixDebugInfo.h"

namespace tavix::vm {

class VM;
class Loader;
class Logger;
class PSW;

// Kind of the last branch target.
enum class BranchInfo : int32_t { EXIT = 0, EXTERNAL = 1, SYSTEM_PROGRAM = 2, NEXT = 3 };

// The context packet's contents (laid out on the wire by the builder).
struct ContextWrapper {
    uint64_t pc = 0;
    int32_t cc = 0;
    uint8_t branch_flag = 0;
    int32_t branch_info = 0;
    int64_t gpr[16] = {};
};

class DebugContext {
public:
    static DebugContext* GetInstance();

    void ContextUpdate();
    ContextWrapper GetContext();
    std::vector<TavixDebugInfo*> GetLocTbl() const;
    std::vector<std::string> GetAsmiPath() const;
    // Register n (0 to 15; the caller checks) becomes `value`.
    void SetRegisterValue(int n, uint64_t value);
    void SetLogLevel(uint64_t level, uint64_t unused);
    void SetBranchInfo(uint64_t target, uint64_t systemEnd, void* unused);

    DebugContext(const DebugContext&) = delete;
    DebugContext& operator=(const DebugContext&) = delete;

private:
    DebugContext();

    int64_t current_gpr[16] = {};
    int64_t previous_gpr[16] = {};
    bool gpr_state[16] = {};
    int32_t cc = 0;
    int32_t previous_cc = 0;
    uint64_t pc = 0;
    VM* vm_instance;
    Loader* loader_instance;
    Logger* logger;
    PSW* psw;
    bool branch_flag = false;
    BranchInfo branch_info = BranchInfo::EXIT;
    RuntimeType runtime_type = SYSTEM_RUNTIME_NOTFOUND;
    int amode = 0;
    ContextWrapper packet;
};

} // namespace tavix::vm
