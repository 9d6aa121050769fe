#pragma once
// Statement kind and instruction length of the machine mnemonics (machine instructions,
// extended branch mnemonics and the debug pseudo-instructions).
#include <optional>
#include <string_view>

#include "common/CommDef.h"

namespace tavix::assembler {

struct MachineOperation {
    InstructionType type; // I_INSTR_<mnemonic>
    int size;             // length in bytes: 2, 4 or 6
};

// The kind and length of a machine mnemonic; nullopt for any other word.
std::optional<MachineOperation> findMachineOperation(std::string_view mnemonic);

} // namespace tavix::assembler
