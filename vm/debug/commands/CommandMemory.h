#pragma once
// `memory ADDRESS:LENGTH` (hexadecimal address, decimal length) watches a
// range of storage; `memory remove N` drops watch N.
#include <cstdint>

#include "vm/debug/CommandObject.h"

namespace tavix::vm {

struct MemoryOption {
    uint64_t address = 0;
    int32_t length = 0;
};

class CommandMemory final : public CommandObject {
public:
    CommandMemory();
    std::string CommandHelp() override;
    StatusCode Run(const std::string& text) override;
    bool ParseOption() override;

    const MemoryOption& GetMemoryOption() const { return memory_option; }
    int32_t GetRemoveIndex() const { return rm_memory_index; }

private:
    int32_t rm_memory_index = 0;
    MemoryOption memory_option;
};

} // namespace tavix::vm
