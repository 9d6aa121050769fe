#include "vm/debug/commands/CommandDebugStepinto.h"

#include "vm/debug/DebugManager.h"

namespace tavix::vm {

CommandDebugStepinto::CommandDebugStepinto() : CommandObject("step", "s") { response_type = ResponseObjectType::RUN_STEP; }

std::string CommandDebugStepinto::CommandHelp() { return "STEP INTO: 'step' or 's'"; }

bool CommandDebugStepinto::ParseOption() { return option_tokens.empty(); }

StatusCode CommandDebugStepinto::Run(const std::string&) {
    if (!ParseOption()) return StatusCode::COMMAND_INVALID_OPTION;
    DebugManager* manager = DebugManager::GetInstance();
    manager->SetDebugStatus(STEP_INTO);
    manager->SetDebugSuspend(false);
    return StatusCode::COMMAND_SUCCESS;
}

} // namespace tavix::vm
