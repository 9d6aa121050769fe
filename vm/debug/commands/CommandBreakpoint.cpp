#include "vm/debug/commands/CommandBreakpoint.h"

#include "vm/debug/backend/DebugBreakpoint.h"
#include "vm/debug/commands/CommandNumber.h"
#include "vm/debug/commands/CommandOutput.h"

namespace tavix::vm {

CommandBreakpoint::CommandBreakpoint() : CommandObject("break", "b") { response_type = ResponseObjectType::PLAIN_TEXT; }

std::string CommandBreakpoint::CommandHelp() {
    return "     COMMAND: SET BREAKPOINT     break, alias b     break <symbol> | <label> | <lc>     ";
}

// [line] [PROGRAM:]VALUE; a missing program keeps the one of the previous use.
bool CommandBreakpoint::ParseOption() {
    if (option_tokens.empty() || option_tokens.size() > 2) {
        PrintCommandLine("option parse failed");
        return false;
    }
    const std::vector<std::string> pieces = TokenParse(option_tokens.back(), ":");
    if (pieces.size() >= 2) {
        breakpoint_option.program_name = pieces[0];
        breakpoint_option.value = pieces[1];
    } else {
        breakpoint_option.value = pieces[0];
    }
    return true;
}

StatusCode CommandBreakpoint::Run(const std::string&) {
    if (!ParseOption()) return StatusCode::COMMAND_INVALID_OPTION;
    DebugBreakpoint* breakpoints = DebugBreakpoint::GetInstance();
    BreakpointStatus status;
    if (LeadingNumber(breakpoint_option.value, 10)) {
        const std::optional<int32_t> number = ParseDecimal(breakpoint_option.value);
        if (!number) return StatusCode::COMMAND_INVALID_OPTION;
        if (option_tokens.size() == 2 && option_tokens[0] == "line")
            status = breakpoints->ToggleBreakpointByLineNumber(breakpoint_option.program_name, *number);
        else
            status = breakpoints->ToggleBreakpointByLC(static_cast<uint64_t>(static_cast<int64_t>(*number)));
    } else {
        PrintCommandLine("breakpoint by label");
        status = breakpoints->ToggleBreakpointByLabel(breakpoint_option.value);
    }
    const bool failed = (static_cast<int>(status) & static_cast<int>(BreakpointStatus::ERROR)) != 0;
    return failed ? StatusCode::COMMAND_INVALID_OPTION : StatusCode::COMMAND_SUCCESS;
}

} // namespace tavix::vm
