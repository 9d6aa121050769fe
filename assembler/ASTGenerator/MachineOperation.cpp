// The length is that of the instruction's variant in common/MachineInstructions.def; an
// extended mnemonic has the length of the instruction it stands for (JLH and JLE, like
// every other relative branch on condition, are four bytes: BRC). A mnemonic no side
// implements has no variant and is given four bytes; the parser never meets one, as the
// keyword table does not hold it.
#include "assembler/ASTGenerator/MachineOperation.h"

#include <string_view>
#include <unordered_map>

#include "common/MachineInstructions.h"

namespace tavix::assembler {

namespace {

constexpr int kUnknownLength = 4;

constexpr int lengthOf(InstructionType type)
{
    const MachineInstructionRow* row = findMachineInstructionRow(type);
    return row != nullptr ? static_cast<int>(machineInstructionLength(row->variant)) : kUnknownLength;
}

// Mnemonic -> operation; the names are the string literals below.
const std::unordered_map<std::string_view, MachineOperation>& machineOperations()
{
    static const std::unordered_map<std::string_view, MachineOperation> table = [] {
        std::unordered_map<std::string_view, MachineOperation> operations;
        const auto add = [&operations](std::string_view name, InstructionType type, int size) {
            operations.emplace(name, MachineOperation{type, size});
        };
#define TAVIX_MACHINE(NAME, OPCODE, VARIANT, SIDES, NOTES) add(#NAME, I_INSTR_##NAME, lengthOf(I_INSTR_##NAME));
#define TAVIX_PSEUDO(NAME, OPCODE, VARIANT, SIDES, NOTES) add(#NAME, I_INSTR_##NAME, lengthOf(I_INSTR_##NAME));
#define TAVIX_MACHINE_NAME(NAME) add(#NAME, I_INSTR_##NAME, kUnknownLength);
#define TAVIX_EXTENDED(NAME, BASE, MASK) add(#NAME, I_INSTR_##NAME, lengthOf(I_INSTR_##BASE));
#define TAVIX_EXTENDED_NAME(NAME) add(#NAME, I_INSTR_##NAME, kUnknownLength);
#include "common/MachineInstructions.def"
#undef TAVIX_EXTENDED_NAME
#undef TAVIX_EXTENDED
#undef TAVIX_MACHINE_NAME
#undef TAVIX_PSEUDO
#undef TAVIX_MACHINE
        return operations;
    }();
    return table;
}

} // namespace

std::optional<MachineOperation> findMachineOperation(std::string_view mnemonic)
{
    const auto& operations = machineOperations();
    const auto it = operations.find(mnemonic);
    if (it == operations.end()) {
        return std::nullopt;
    }
    return it->second;
}

} // namespace tavix::assembler
