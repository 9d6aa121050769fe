#pragma once
// `set variable PROGRAM:SYMBOL:VALUE`: copies the characters of VALUE into a
// program symbol.
#include "vm/debug/CommandObject.h"

namespace tavix::vm {

struct VariableOption {
    std::string program_name;
    std::string symbol_name;
    std::string value;
};

class CommandSetVariable final : public CommandObjectMultiword {
public:
    CommandSetVariable();
    std::string CommandHelp() override;
    StatusCode Run(const std::string& text) override;
    bool ParseOption() override;

    const VariableOption& GetVariableOption() const { return variable_option; }

private:
    VariableOption variable_option;
};

} // namespace tavix::vm
