#include "vm/debug/commands/CommandMemory.h"

#include "vm/debug/backend/DebugMemory.h"
#include "vm/debug/commands/CommandNumber.h"

namespace tavix::vm {

CommandMemory::CommandMemory() : CommandObject("memory", "m") { response_type = ResponseObjectType::MEMORY; }

std::string CommandMemory::CommandHelp() { return "memory (remove) <address>:<length>"; }

// One word adds a watch, two words (the first not examined) remove one.
bool CommandMemory::ParseOption() {
    if (option_tokens.empty() || option_tokens.size() > 2) return false;
    if (option_tokens.size() == 2) {
        const std::optional<int32_t> index = ParseDecimal(option_tokens[1]);
        if (!index) return false;
        rm_memory_index = *index;
        return true;
    }
    const std::vector<std::string> pieces = TokenParse(option_tokens[0], ":");
    if (pieces.size() != 2) return false;
    const std::optional<int32_t> address = ParseHex(pieces[0]);
    const std::optional<int32_t> length = ParseDecimal(pieces[1]);
    if (!address || !length) return false;
    memory_option.address = static_cast<uint64_t>(static_cast<int64_t>(*address));
    memory_option.length = *length;
    return true;
}

StatusCode CommandMemory::Run(const std::string&) {
    if (!ParseOption()) return StatusCode::COMMAND_INVALID_OPTION;
    DebugMemory* watches = DebugMemory::GetInstance();
    const bool done = option_tokens.size() == 2 ? watches->RemoveWatchMemory(rm_memory_index)
                                                : watches->AddWatchMemory(memory_option.address, memory_option.length);
    return done ? StatusCode::COMMAND_SUCCESS : StatusCode::COMMAND_INVALID_OPTION;
}

} // namespace tavix::vm
