#pragma once
// Base of the debugger commands: matching the command word(s) and splitting.
#include <string>
#include <vector>

#include "vm/debug/protocol/DebugPacketTypes.h"

namespace tavix::vm {

class CommandObject {
public:
    CommandObject(std::string command, std::string alias);
    // The command manager owns its commands through this base.
    virtual ~CommandObject() = default;

    virtual std::string CommandHelp() = 0;
    virtual StatusCode Run(const std::string& text) = 0;
    virtual std::string GetCommand() const { return command; }
    // Sets option_tokens to the words after the command word when it matches.
    virtual bool CheckCommand(const std::vector<std::string>& words);
    virtual bool ParseOption() = 0;

    bool CheckAlias(const std::vector<std::string>& words);
    // Cuts at every delimiter; empty pieces stay, the last piece is always added.
    static std::vector<std::string> TokenParse(const std::string& text, const std::string& delimiter);

    const std::string& GetAlias() const { return alias; }
    const std::string& GetOption() const { return options; }
    bool IsAlias() const { return is_alias; }
    const std::string& GetMessage() const { return message; }
    ResponseObjectType GetResponseType() const { return response_type; }

protected:
    std::string command;
    std::string alias;
    std::string options;
    std::string message;
    ResponseObjectType response_type = ResponseObjectType::NONE;
    std::vector<std::string> option_tokens;
    bool is_alias;
};

// Base of the two-word commands (set register, set variable); no alias.
class CommandObjectMultiword : public CommandObject {
public:
    CommandObjectMultiword(const std::string& command, std::string secondary, const std::string& alias);

    std::string GetCommand() const override { return full_command; }
    bool CheckCommand(const std::vector<std::string>& words) override;

protected:
    std::string full_command;
    std::string secondary_command;
};

} // namespace tavix::vm
