#pragma once
// `run` ('r'): resumes until a breakpoint.
#include "vm/debug/CommandObject.h"

namespace tavix::vm {

class CommandDebugRun final : public CommandObject {
public:
    CommandDebugRun();
    std::string CommandHelp() override;
    StatusCode Run(const std::string& text) override;
    bool ParseOption() override;
};

} // namespace tavix::vm
