#include "vm/debug/commands/CommandSetRegister.h"

#include "vm/debug/backend/DebugContext.h"
#include "vm/debug/commands/CommandNumber.h"
#include "vm/debug/commands/CommandOutput.h"

namespace tavix::vm {

CommandSetRegister::CommandSetRegister() : CommandObjectMultiword("set", "register", "") {
    response_type = ResponseObjectType::CONTEXT;
}

std::string CommandSetRegister::CommandHelp() { return ""; }

// A bare value keeps the register number of the previous use.
bool CommandSetRegister::ParseOption() {
    if (option_tokens.size() != 1) {
        PrintCommandLine("option parse failed");
        return false;
    }
    const std::vector<std::string> pieces = TokenParse(option_tokens[0], ":");
    if (pieces.size() >= 2) {
        register_option.reg_no = pieces[0];
        register_option.value = pieces[1];
    } else {
        register_option.value = pieces[0];
    }
    return true;
}

StatusCode CommandSetRegister::Run(const std::string&) {
    if (!ParseOption()) return StatusCode::COMMAND_INVALID_OPTION;
    const std::optional<int32_t> reg = ParseDecimal(register_option.reg_no);
    const std::optional<int32_t> value = ParseDecimal(register_option.value);
    if (!reg || !value || *reg < 0 || *reg > 15) return StatusCode::COMMAND_INVALID_OPTION;
    DebugContext::GetInstance()->SetRegisterValue(*reg, static_cast<uint64_t>(static_cast<int64_t>(*value)));
    return StatusCode::COMMAND_SUCCESS;
}

} // namespace tavix::vm
