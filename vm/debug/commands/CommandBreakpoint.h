#pragma once
// `break` ('b'): toggles a breakpoint by decimal address, by label, or by
// program and line (`break line PROGRAM:LINE`).
#include "vm/debug/CommandObject.h"

namespace tavix::vm {

struct BreakpointOption {
    std::string program_name;
    std::string value;
};

class CommandBreakpoint final : public CommandObject {
public:
    CommandBreakpoint();
    std::string CommandHelp() override;
    StatusCode Run(const std::string& text) override;
    bool ParseOption() override;

    const BreakpointOption& GetBreakpointOption() const { return breakpoint_option; }

private:
    BreakpointOption breakpoint_option;
};

} // namespace tavix::vm
