// The assembler's rows of common/MachineInstructions.def and the operand shape of each
// variant. Opcodes are those of z/Architecture, except SRLG (X'EB0B', which the virtual
// machine decodes as SRLG) and the system's debug instructions TVXDBGREG (X'FE') and
// TVXDBGMEM (X'FF').
#include "assembler/Codegen/MachineInstructionTable.h"

#include <algorithm>
#include <vector>

namespace tavix::assembler {

namespace {

using V = MachineVariant;
using F = InstructionFormat;
constexpr int8_t none = kNoOperand;

// The lookup goes by variant, not by position in the array. Several variants can share one format:
// RSa, RSaShift and RSb all pack as RS-a. A shift statement has two operands, so RSaShift sends
// operand 0 to position 0 and operand 1 to position 2 and leaves position 1 unfilled.
constexpr std::array<MachineVariantShape, 30> VARIANT_SHAPES = {{
    {V::E, F::E, {none, none, none, none}, 0},
    {V::I, F::I, {0, none, none, none}, 1},
    {V::RR, F::RR, {0, 1, none, none}, 2},
    {V::RROneOperand, F::RR, {0, none, none, none}, 1},
    {V::RRE, F::RRE, {0, 1, none, none}, 2},
    {V::RREOneOperand, F::RRE, {0, none, none, none}, 1},
    {V::RX, F::RX, {0, 1, none, none}, 2},
    {V::RXY, F::RXY, {0, 1, none, none}, 2},
    {V::RSa, F::RSa, {0, 1, 2, none}, 3},
    {V::RSaShift, F::RSa, {0, none, 1, none}, 2},
    {V::RSb, F::RSa, {0, 1, 2, none}, 3},
    {V::RSY, F::RSY, {0, 1, 2, none}, 3},
    {V::RSI, F::RSI, {0, 1, 2, none}, 3},
    {V::RIa, F::RI, {0, 1, none, none}, 2},
    {V::RIb, F::RI, {0, 1, none, none}, 2},
    {V::RIc, F::RI, {0, 1, none, none}, 2},
    {V::RILa, F::RIL, {0, 1, none, none}, 2},
    {V::RILb, F::RIL, {0, 1, none, none}, 2},
    {V::S, F::S, {0, none, none, none}, 1},
    {V::SNoOperand, F::S, {none, none, none, none}, 0},
    {V::SI, F::SI, {0, 1, none, none}, 2},
    {V::SIY, F::SIY, {0, 1, none, none}, 2},
    {V::SIL, F::SIL, {0, 1, none, none}, 2},
    {V::SSa, F::SSa, {0, 1, none, none}, 2},
    {V::SSb, F::SSb, {0, 1, none, none}, 2},
    {V::SSc, F::SSc, {0, 1, 2, none}, 3},
    {V::SSe, F::SSe, {0, 1, 2, 3}, 4},
    {V::SSf, F::SSf, {0, 1, none, none}, 2},
    {V::SSE, F::SSE, {0, 1, none, none}, 2},
    {V::RSLa, F::RSLa, {0, none, none, none}, 1},
}};

// Evaluated by the static_assert below, so it must stay usable in constant expressions.
constexpr bool hasShape(MachineVariant variant)
{
    return std::any_of(VARIANT_SHAPES.begin(), VARIANT_SHAPES.end(),
                       [variant](const MachineVariantShape& shape) { return shape.variant == variant; });
}

constexpr bool onAssemblerSide(const MachineInstructionRow& row)
{
    return hasSide(row.sides, MachineSides::Assembler);
}

// The rows of the list the assembler has.
constexpr auto MACHINE_INSTRUCTIONS = [] {
    // The count is the array's size and so has to be a constant. The copy below uses the same
    // predicate, which is why it fills the array exactly, with no empty row left at the end.
    constexpr auto count =
        std::count_if(kMachineInstructionRows.begin(), kMachineInstructionRows.end(), onAssemblerSide);
    std::array<MachineInstructionRow, count> rows{};
    std::copy_if(kMachineInstructionRows.begin(), kMachineInstructionRows.end(), rows.begin(), onAssemblerSide);
    return rows;
}();

// This is what lets machineVariantShape assume a match for the variant of each row in the
// assembler's list.
static_assert(std::all_of(MACHINE_INSTRUCTIONS.begin(), MACHINE_INSTRUCTIONS.end(),
                          [](const MachineInstructionRow& row) { return hasShape(row.variant); }),
              "a row of the assembler has a variant without an operand encoder");

// Guarantees that the base type of an extended mnemonic can be found again through
// findMachineInstruction.
static_assert(std::all_of(kExtendedMnemonicRows.begin(), kExtendedMnemonicRows.end(),
                          [](const ExtendedMnemonicRow& extended) {
                              return std::any_of(MACHINE_INSTRUCTIONS.begin(), MACHINE_INSTRUCTIONS.end(),
                                                 [&extended](const MachineInstructionRow& row) {
                                                     return row.type == extended.baseType;
                                                 });
                          }),
              "an extended mnemonic stands for an instruction the assembler lacks");

// Rows by statement type, for a lookup without a search.
template <typename Row>
std::vector<const Row*> indexByType(std::span<const Row> rows)
{
    // The statement type itself is the index, so I_INSTR_TVXDBGMEM has to stay the largest type
    // that any row uses. A higher one would be written past the end of the vector.
    std::vector<const Row*> index(I_INSTR_TVXDBGMEM + 1, nullptr);
    for (const Row& row : rows) {
        // Two rows with the same type would leave only the later one reachable. The stored
        // pointers refer to the rows behind the span, which must therefore outlive the index.
        index[row.type] = &row;
    }
    return index;
}

template <typename Row>
const Row* findRow(const std::vector<const Row*>& index, InstructionType type)
{
    // Types beyond the index are answered with null, the same as types inside it that have no row,
    // so callers need a single test. The sign is tested before the cast, which would turn a
    // negative type into a huge number.
    if (type < 0 || static_cast<size_t>(type) >= index.size()) {
        return nullptr;
    }
    return index[type];
}

} // namespace

const MachineVariantShape& machineVariantShape(MachineVariant variant)
{
    for (const MachineVariantShape& shape : VARIANT_SHAPES) {
        if (shape.variant == variant) {
            return shape;
        }
    }
    return VARIANT_SHAPES[0]; // unreachable: every row has a shape (static_assert above)
}

const MachineInstructionRow* findMachineInstruction(InstructionType type)
{
    // The index is built once, on the first call. It points into an array with static storage, so
    // the returned row stays valid for the whole run.
    static const auto index = indexByType(machineInstructionRows());
    return findRow(index, type);
}

const ExtendedMnemonicRow* findExtendedMnemonic(InstructionType type)
{
    // Kept apart from the machine instruction index: an extended mnemonic is found only here, and
    // its baseType then leads to the real instruction.
    static const auto index = indexByType(extendedMnemonicRows());
    return findRow(index, type);
}

std::span<const MachineInstructionRow> machineInstructionRows()
{
    return MACHINE_INSTRUCTIONS;
}

std::span<const ExtendedMnemonicRow> extendedMnemonicRows()
{
    return kExtendedMnemonicRows;
}

} // namespace tavix::assembler
