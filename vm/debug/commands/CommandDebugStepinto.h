#pragma once
// `step` ('s'): resumes for one instruction.
#include "vm/debug/CommandObject.h"

namespace tavix::vm {

class CommandDebugStepinto final : public CommandObject {
public:
    CommandDebugStepinto();
    std::string CommandHelp() override;
    StatusCode Run(const std::string& text) override;
    bool ParseOption() override;
};

} // namespace tavix::vm
