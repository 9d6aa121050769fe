#pragma once
// Finds the command of a request, runs it and sends its one reply.
#include <memory>
#include <string>
#include <vector>

#include "vm/debug/protocol/DataParser.h"

namespace tavix::vm {

class CommandObject;

class CommandManager {
public:
    CommandManager();
    ~CommandManager();

    // True when the command ran and succeeded.
    bool RunCommand(const InternalDataWrapper& request);
    CommandObject* HasCommand(const std::vector<std::string>& words);
    CommandObject* HasAlias(const std::vector<std::string>& words);

private:
    void Initialize();
    std::vector<std::unique_ptr<CommandObject>> commands;
};

} // namespace tavix::vm
