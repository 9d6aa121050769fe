#include "vm/debug/commands/CommandDebugStepover.h"

#include "vm/debug/DebugManager.h"

namespace tavix::vm {

CommandDebugStepover::CommandDebugStepover() : CommandObject("next", "n") { response_type = ResponseObjectType::RUN_STEP; }

std::string CommandDebugStepover::CommandHelp() { return "STEP OVER: 'next' or 'n'"; }

bool CommandDebugStepover::ParseOption() { return option_tokens.empty(); }

StatusCode CommandDebugStepover::Run(const std::string&) {
    if (!ParseOption()) return StatusCode::COMMAND_INVALID_OPTION;
    DebugManager* manager = DebugManager::GetInstance();
    manager->SetDebugStatus(STEP_OVER);
    manager->SetDebugSuspend(false);
    return StatusCode::COMMAND_SUCCESS;
}

} // namespace tavix::vm
