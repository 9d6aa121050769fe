#pragma once
// `display [PROGRAM:]SYMBOL [[OFFSET:]LENGTH]`: watches a program symbol.
#include <cstdint>

#include "vm/debug/CommandObject.h"

namespace tavix::vm {

struct SymbolOption {
    int32_t offset = 0;
    int32_t length = 0; // 0: the whole symbol
    std::string program; // empty: the program of the current stop
    std::string symbol;
};

class CommandDisplay final : public CommandObject {
public:
    CommandDisplay();
    std::string CommandHelp() override;
    StatusCode Run(const std::string& text) override;
    bool ParseOption() override;

    const SymbolOption& GetSymbolOption() const { return symbol_option; }

private:
    SymbolOption symbol_option;
};

} // namespace tavix::vm
