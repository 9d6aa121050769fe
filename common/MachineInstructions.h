#pragma once
// The rows of common/MachineInstructions.def as constants: each machine instruction with
// its opcode, variant, sides and notes, and each extended branch mnemonic with its base
// and mask. The assembler and the virtual machine read them from here.
#include <array>
#include <cstdint>
#include <string_view>

#include "common/InstructionType.h"

namespace tavix {

// Which operands a statement of the instruction takes, in which format: the formats of
// z/Architecture (RS-a is RSa, RI-b is RIb), and forms of them with fewer operands.
enum class MachineVariant : uint8_t {
    E, I, RR, RROneOperand, RRE, RREOneOperand, RX, RXY, RSa, RSaShift, RSb, RSY, RSI, RIa, RIb,
    RIc, RILa, RILb, RILc, S, SNoOperand, SI, SIY, SIL, SSa, SSb, SSc, SSe, SSf, SSE, RSLa,
};

// Length in bytes of an instruction of the variant: 2, 4 or 6.
constexpr uint64_t machineInstructionLength(MachineVariant variant)
{
    using V = MachineVariant;
    switch (variant) {
    case V::E:
    case V::I:
    case V::RR:
    case V::RROneOperand: return 2;
    case V::RRE:
    case V::RREOneOperand:
    case V::RX:
    case V::RSa:
    case V::RSaShift:
    case V::RSb:
    case V::RSI:
    case V::RIa:
    case V::RIb:
    case V::RIc:
    case V::S:
    case V::SNoOperand:
    case V::SI: return 4;
    case V::RXY:
    case V::RSY:
    case V::RILa:
    case V::RILb:
    case V::RILc:
    case V::SIY:
    case V::SIL:
    case V::SSa:
    case V::SSb:
    case V::SSc:
    case V::SSe:
    case V::SSf:
    case V::SSE:
    case V::RSLa: return 6;
    }
    return 0; // unreachable: every variant is listed above
}

// The sides that have an instruction: the assembler (its keyword table and its encoder)
// and the virtual machine.
enum class MachineSides : uint8_t { Assembler = 1, VM = 2, Both = 3 };

constexpr bool hasSide(MachineSides sides, MachineSides side)
{
    return (static_cast<unsigned>(sides) & static_cast<unsigned>(side)) != 0;
}

struct MachineInstructionRow {
    InstructionType type;
    std::string_view mnemonic;
    int32_t opcode; // in the form its format takes: X'18', X'B904', X'A704', X'E304'
    MachineVariant variant;
    MachineSides sides;
    bool evenFirstRegister; // R1 names an even-odd pair (MR, M, SLDL, SLDA)
    const char* traceText;  // the virtual machine's trace text; null: the mnemonic padded to six
};

struct ExtendedMnemonicRow {
    InstructionType type;
    std::string_view mnemonic;
    InstructionType baseType; // I_INSTR_BCR, I_INSTR_BC or I_INSTR_BRC
    uint8_t mask;
};

// What the NOTES column of a row may hold.
namespace machine_notes {

struct Notes {
    bool evenFirstRegister = false;
    const char* traceText = nullptr;
};

inline constexpr Notes evenR1{true, nullptr};

constexpr Notes trace(const char* text) { return Notes{false, text}; }

} // namespace machine_notes

// The machine instructions and the pseudo-instructions, in the order of the list.
inline constexpr auto kMachineInstructionRows = [] {
    using namespace machine_notes;
    return std::array{
#define TAVIX_MACHINE(NAME, OPCODE, VARIANT, SIDES, NOTES)                                            \
    MachineInstructionRow{I_INSTR_##NAME, #NAME, OPCODE, MachineVariant::VARIANT, MachineSides::SIDES, \
                          Notes{NOTES}.evenFirstRegister, Notes{NOTES}.traceText},
#define TAVIX_PSEUDO(NAME, OPCODE, VARIANT, SIDES, NOTES) TAVIX_MACHINE(NAME, OPCODE, VARIANT, SIDES, NOTES)
#include "common/MachineInstructions.def"
#undef TAVIX_PSEUDO
#undef TAVIX_MACHINE
    };
}();

// The extended branch mnemonics that have a base, in the order of the list.
inline constexpr std::array kExtendedMnemonicRows = {
#define TAVIX_EXTENDED(NAME, BASE, MASK) ExtendedMnemonicRow{I_INSTR_##NAME, #NAME, I_INSTR_##BASE, MASK},
#include "common/MachineInstructions.def"
#undef TAVIX_EXTENDED
};

// The row of a machine instruction or pseudo-instruction; null for any other type.
constexpr const MachineInstructionRow* findMachineInstructionRow(InstructionType type)
{
    for (const MachineInstructionRow& row : kMachineInstructionRows) {
        if (row.type == type) {
            return &row;
        }
    }
    return nullptr;
}

} // namespace tavix
