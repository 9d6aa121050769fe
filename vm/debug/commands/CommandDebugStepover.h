#pragma once
// `next` ('n'): resumes for one instruction.
#include "vm/debug/CommandObject.h"

namespace tavix::vm {

class CommandDebugStepover final : public CommandObject {
public:
    CommandDebugStepover();
    std::string CommandHelp() override;
    StatusCode Run(const std::string& text) override;
    bool ParseOption() override;
};

} // namespace tavix::vm
