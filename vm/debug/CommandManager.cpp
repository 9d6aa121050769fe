/*
 * Turns one debugger request into one command run and one dispatched reply. The text is split into
 * words, and the registered commands are asked in turn whether the words are theirs, first by
 * command word and then by alias. A successful match also leaves the remaining words in the
 * command object before Run gets the whole text. The reply carries the message the command holds
 * after Run, or an error if nothing matched.
 */
#include "vm/debug/CommandManager.h"

#include <sstream>

#include "vm/debug/CommandObject.h"
#include "vm/debug/commands/CommandBreakpoint.h"
#include "vm/debug/commands/CommandDebugRun.h"
#include "vm/debug/commands/CommandDebugStepinto.h"
#include "vm/debug/commands/CommandDebugStepover.h"
#include "vm/debug/commands/CommandDisplay.h"
#include "vm/debug/commands/CommandMemory.h"
#include "vm/debug/commands/CommandSetRegister.h"
#include "vm/debug/commands/CommandSetVariable.h"
#include "vm/debug/protocol/DataBuilder.h"
#include "vm/debug/protocol/ProtocolManager.h"

namespace tavix::vm {

namespace {

// Splits at runs of whitespace, so no word is empty and blank text gives an empty list.
std::vector<std::string> splitWords(const std::string& text) {
    std::vector<std::string> words;
    std::istringstream in(text);
    for (std::string word; in >> word;) words.push_back(word);
    return words;
}

} // namespace

CommandManager::CommandManager() { Initialize(); }

CommandManager::~CommandManager() = default;

// The order here is the search order, since the first matching command wins. Called once, by the
// constructor.
void CommandManager::Initialize() {
    commands.push_back(std::make_unique<CommandDebugStepover>());
    commands.push_back(std::make_unique<CommandDebugStepinto>());
    commands.push_back(std::make_unique<CommandDebugRun>());
    commands.push_back(std::make_unique<CommandBreakpoint>());
    commands.push_back(std::make_unique<CommandDisplay>());
    commands.push_back(std::make_unique<CommandSetRegister>());
    commands.push_back(std::make_unique<CommandSetVariable>());
    commands.push_back(std::make_unique<CommandMemory>());
}

// The result is null when nothing matches and otherwise stays owned by the list. Asking a command
// overwrites its option_tokens even when it does not match.
CommandObject* CommandManager::HasCommand(const std::vector<std::string>& words) {
    if (words.empty()) return nullptr;
    for (const auto& command : commands)
        if (command->CheckCommand(words)) return command.get();
    return nullptr;
}

CommandObject* CommandManager::HasAlias(const std::vector<std::string>& words) {
    if (words.empty()) return nullptr;
    for (const auto& command : commands)
        if (command->CheckAlias(words)) return command.get();
    return nullptr;
}

bool CommandManager::RunCommand(const InternalDataWrapper& request) {
    const std::string text = request.CommandText();
    const std::vector<std::string> words = splitWords(text);
    std::unique_ptr<DataBuilder> builder = ProtocolManager::CreateBuilder();

    CommandObject* command = HasCommand(words);
    // Aliases are tried only after every command word has failed, so an alias equal to another
    // command's word never hides that command.
    if (command == nullptr) command = HasAlias(words);
    if (command == nullptr) {
        ResponseWrapper reply;
        reply.type = ResponseObjectType::NONE;
        reply.code = StatusCode::COMMAND_FAIL;
        reply.message = "not supported command: " + (words.empty() ? std::string() : words.front());
        ProtocolManager::Dispatch(builder->BuildResponse(reply));
        return false;
    }

    const StatusCode status = command->Run(text);
    if (status == StatusCode::COMMAND_SUCCESS) {
        ResponseWrapper reply;
        reply.type = command->GetResponseType();
        reply.code = StatusCode::COMMAND_SUCCESS;
        reply.message = command->GetMessage();
        ProtocolManager::Dispatch(builder->BuildResponse(reply));
        return true;
    }
    // A failure goes out with the command's own status and no response type; returning false makes
    // the debugger hook skip its extra DispatchAll.
    ProtocolManager::Dispatch(builder->BuildPlain(PacketType::RESPONSE, command->GetMessage(), status));
    return false;
}

} // namespace tavix::vm
