#pragma once
// `set register [N:]VALUE`: changes general register N (decimal numbers).
#include "vm/debug/CommandObject.h"

namespace tavix::vm {

struct RegisterOption {
    std::string reg_no;
    std::string value;
};

class CommandSetRegister final : public CommandObjectMultiword {
public:
    CommandSetRegister();
    std::string CommandHelp() override;
    StatusCode Run(const std::string& text) override;
    bool ParseOption() override;

    const RegisterOption& GetRegisterOption() const { return register_option; }

private:
    RegisterOption register_option;
};

} // namespace tavix::vm
