#include "vm/debug/commands/CommandSetVariable.h"

#include "vm/debug/backend/DebugSymbol.h"
#include "vm/debug/commands/CommandOutput.h"

namespace tavix::vm {

CommandSetVariable::CommandSetVariable() : CommandObjectMultiword("set", "variable", "") {
    response_type = ResponseObjectType::SYMBOL;
}

std::string CommandSetVariable::CommandHelp() { return ""; }

bool CommandSetVariable::ParseOption() {
    if (option_tokens.size() != 1) {
        PrintCommandLine("option parse failed");
        return false;
    }
    const std::vector<std::string> pieces = TokenParse(option_tokens[0], ":");
    if (pieces.size() != 3) return false;
    variable_option.program_name = pieces[0];
    variable_option.symbol_name = pieces[1];
    variable_option.value = pieces[2];
    return true;
}

StatusCode CommandSetVariable::Run(const std::string&) {
    if (!ParseOption()) return StatusCode::COMMAND_INVALID_OPTION;
    const bool set = DebugSymbol::GetInstance()->SetSymbol(variable_option.program_name, variable_option.symbol_name,
                                                           variable_option.value);
    return set ? StatusCode::COMMAND_SUCCESS : StatusCode::COMMAND_INVALID_OPTION;
}

} // namespace tavix::vm
