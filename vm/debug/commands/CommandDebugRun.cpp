#include "vm/debug/commands/CommandDebugRun.h"

#include "vm/debug/DebugManager.h"

namespace tavix::vm {

CommandDebugRun::CommandDebugRun() : CommandObject("run", "r") { response_type = ResponseObjectType::RUN_STEP; }

std::string CommandDebugRun::CommandHelp() { return "CONTINUE: 'run' or 'r'"; }

bool CommandDebugRun::ParseOption() { return option_tokens.empty(); }

StatusCode CommandDebugRun::Run(const std::string&) {
    if (!ParseOption()) return StatusCode::COMMAND_INVALID_OPTION;
    DebugManager* manager = DebugManager::GetInstance();
    manager->SetDebugStatus(CONTINUE);
    manager->SetDebugSuspend(false);
    return StatusCode::COMMAND_SUCCESS;
}

} // namespace tavix::vm
