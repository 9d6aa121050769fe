#include "vm/debug/commands/CommandDisplay.h"

#include "vm/debug/backend/DebugSymbol.h"
#include "vm/debug/commands/CommandNumber.h"
#include "vm/debug/commands/CommandOutput.h"

namespace tavix::vm {

CommandDisplay::CommandDisplay() : CommandObject("display", "") { response_type = ResponseObjectType::SYMBOL; }

std::string CommandDisplay::CommandHelp() { return ""; }

// Parts left out keep the values of the previous use.
bool CommandDisplay::ParseOption() {
    if (option_tokens.empty() || option_tokens.size() > 2) {
        PrintCommandLine("option parse failed");
        return false;
    }
    const std::vector<std::string> name = TokenParse(option_tokens[0], ":");
    if (name.size() >= 2) {
        symbol_option.program = name[0];
        symbol_option.symbol = name[1];
    } else {
        symbol_option.symbol = name[0];
    }
    if (option_tokens.size() == 1) return true;

    const std::vector<std::string> part = TokenParse(option_tokens[1], ":");
    if (part.size() >= 2) {
        const std::optional<int32_t> offset = ParseDecimal(part[0]);
        const std::optional<int32_t> length = ParseDecimal(part[1]);
        if (!offset || !length) return false;
        symbol_option.offset = *offset;
        symbol_option.length = *length;
        return true;
    }
    const std::optional<int32_t> length = ParseDecimal(part[0]);
    if (!length) return false;
    symbol_option.length = *length;
    return true;
}

StatusCode CommandDisplay::Run(const std::string&) {
    if (!ParseOption()) return StatusCode::COMMAND_INVALID_OPTION;
    const bool added = DebugSymbol::GetInstance()->AddWatchSymbol(symbol_option.program, symbol_option.symbol,
                                                                  symbol_option.length, symbol_option.offset);
    return added ? StatusCode::COMMAND_SUCCESS : StatusCode::COMMAND_FAIL;
}

} // namespace tavix::vm
