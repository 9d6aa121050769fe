#pragma once
// The instruction rows of the virtual machine and how they join the dispatch.
//
// The rows are those of common/MachineInstructions.def whose SIDES name the virtual
// machine (Both or VM): the opcode, the variant (hence decoder, trace line and length)
// and the trace text come from there. A family of instructions keeps its execute
// routines in vm/instructions/<Family>.cpp, one per row:
//
//     // common/MachineInstructions.def
//     TAVIX_MACHINE(AR,        0x1A,   RR,            Both,      )
//
//     // vm/instructions/FixedPointAdd.cpp
//     #include "vm/Interpreter.h"
//     namespace tavix::vm {
//     void Interpreter::executeAR(InsnAt<I_INSTR_AR> pc, Register& r1, Register& r2) {
//         ...
//         nextInstruction(pc);
//     }
//     }
//
// For every row the build generates the declaration of execute<mnemonic> in
// Interpreter and two table entries that decode the operands and call
// execute<mnemonic>: the traced one writes the trace line (level 3) first, the fast
// one never does (see Interpreter::run); the family writes execute<mnemonic>, without
// trace line and without length: `pc` carries the row's length (InsnAt). A first byte
// or a group member without a row raises the operation exception. A row given twice
// does not compile; a row without execute routine does not link.
//
// The opcode: the first byte, and for the extended groups the member: the byte at pc+1
// for 01, B2, B9 and E5; the low four bits of the byte at pc+1 for A5, A7, C0 and C2;
// the byte at pc+5 for E3 and EB.
//
// Operand formats of the virtual machine (TAVIX_VM_FORMAT_<variant>), the parameters of
// execute<mnemonic> after `pc` (decoded fields in order) and the trace line:
//   E    ()                                  traceE           from E
//   I    (i1)                                traceI: i1 as an unsigned byte
//   RR   (r1, r2)                            traceRR          from RR, RROneOperand
//   RRE  (r1, r2)                            traceRRE
//   RRE1 (r1)                                traceRRE: r1     from RREOneOperand (IPM)
//   RX   (r1, d2, x2, b2)                    RXY  (r1, d2, x2, b2): d2 the 20-bit signed one
//   RS   (r1, d2, b2, r3)                    from RSa, RSaShift, RSb;  RSY (r1, d2, b2, r3)
//   RSI  (r1, r3, i2)                        RSLa (d1, l1, b1)
//   RI   (r1, i2)                            from RIa, RIb, RIc;  RIL (r1, i2) from RILa, b, c
//   S    (d2, b2)                            S0   (): S format, operand not decoded (SNoOperand)
//   SI   (d1, b1, i2)                        SIY  (d1, b1, i2)          SIL  (d1, b1, i2)
//   SSa  (d1, l, b1, d2, b2)                 SSb  (d1, l1, b1, d2, l2, b2)
//   SSc  (d1, l1, b1, d2, b2, i3)            SSe  (r1, d2, b2, r3, d4, b4)
//   SSf  (d1, b1, d2, l2, b2)                SSE  (d1, b1, d2, b2)
// Registers are Register& into the data area (mask fields too: use getRegNo()),
// displacements int64_t, SS lengths uint32_t (length code + 1), immediates
// signed of their field width (int8_t, int16_t, int32_t), i3 of SS-c uint8_t.
#include <cstdint>

#include "common/LibraryLocal.h"
#include "common/MachineInstructions.h"

namespace tavix::vm {

// The address of an instruction of the row `Type`, as execute<mnemonic> gets it: it
// stands for the address wherever a number is wanted and carries the row's length as a
// constant.
template <InstructionType Type>
struct InsnAt {
    static constexpr uint64_t length = machineInstructionLength(findMachineInstructionRow(Type)->variant);

    uint64_t address;

    constexpr operator uint64_t() const { return address; }
    // The address of the next instruction.
    constexpr uint64_t next() const { return address + length; }
};

} // namespace tavix::vm

// TAVIX_IF_VM(SIDES, tokens...): the tokens for a row the virtual machine has, else nothing.
#define TAVIX_IF_VM(SIDES, ...) TAVIX_IF_VM_##SIDES(__VA_ARGS__)
#define TAVIX_IF_VM_Both(...) __VA_ARGS__
#define TAVIX_IF_VM_VM(...) __VA_ARGS__
#define TAVIX_IF_VM_Assembler(...)

#define TAVIX_VM_CAT(A, B) TAVIX_VM_CAT_(A, B)
#define TAVIX_VM_CAT_(A, B) A##B

// The operand format of the virtual machine for each variant.
#define TAVIX_VM_FORMAT_E E
#define TAVIX_VM_FORMAT_I I
#define TAVIX_VM_FORMAT_RR RR
#define TAVIX_VM_FORMAT_RROneOperand RR
#define TAVIX_VM_FORMAT_RRE RRE
#define TAVIX_VM_FORMAT_RREOneOperand RRE1
#define TAVIX_VM_FORMAT_RX RX
#define TAVIX_VM_FORMAT_RXY RXY
#define TAVIX_VM_FORMAT_RSa RS
#define TAVIX_VM_FORMAT_RSaShift RS
#define TAVIX_VM_FORMAT_RSb RS
#define TAVIX_VM_FORMAT_RSY RSY
#define TAVIX_VM_FORMAT_RSI RSI
#define TAVIX_VM_FORMAT_RIa RI
#define TAVIX_VM_FORMAT_RIb RI
#define TAVIX_VM_FORMAT_RIc RI
#define TAVIX_VM_FORMAT_RILa RIL
#define TAVIX_VM_FORMAT_RILb RIL
#define TAVIX_VM_FORMAT_RILc RIL
#define TAVIX_VM_FORMAT_S S
#define TAVIX_VM_FORMAT_SNoOperand S0
#define TAVIX_VM_FORMAT_SI SI
#define TAVIX_VM_FORMAT_SIY SIY
#define TAVIX_VM_FORMAT_SIL SIL
#define TAVIX_VM_FORMAT_SSa SSa
#define TAVIX_VM_FORMAT_SSb SSb
#define TAVIX_VM_FORMAT_SSc SSc
#define TAVIX_VM_FORMAT_SSe SSe
#define TAVIX_VM_FORMAT_SSf SSf
#define TAVIX_VM_FORMAT_SSE SSE
#define TAVIX_VM_FORMAT_RSLa RSLa

// TAVIX_VM_FORMAT(VARIANT, PREFIX): PREFIX followed by the format of the variant, as one name.
#define TAVIX_VM_FORMAT(VARIANT, PREFIX) TAVIX_VM_CAT(PREFIX, TAVIX_VM_FORMAT_##VARIANT)

// The parameters of execute<mnemonic> by format; PC is the type of `pc`.
#define TAVIX_INSN_PARAMS_E(PC) PC pc
#define TAVIX_INSN_PARAMS_S0(PC) PC pc
#define TAVIX_INSN_PARAMS_I(PC) PC pc, int8_t i1
#define TAVIX_INSN_PARAMS_RR(PC) PC pc, Register &r1, Register &r2
#define TAVIX_INSN_PARAMS_RRE(PC) PC pc, Register &r1, Register &r2
#define TAVIX_INSN_PARAMS_RRE1(PC) PC pc, Register &r1
#define TAVIX_INSN_PARAMS_RX(PC) PC pc, Register &r1, int64_t d2, Register &x2, Register &b2
#define TAVIX_INSN_PARAMS_RXY(PC) PC pc, Register &r1, int64_t d2, Register &x2, Register &b2
#define TAVIX_INSN_PARAMS_RS(PC) PC pc, Register &r1, int64_t d2, Register &b2, Register &r3
#define TAVIX_INSN_PARAMS_RSY(PC) PC pc, Register &r1, int64_t d2, Register &b2, Register &r3
#define TAVIX_INSN_PARAMS_RSI(PC) PC pc, Register &r1, Register &r3, int16_t i2
#define TAVIX_INSN_PARAMS_RSLa(PC) PC pc, int64_t d1, uint32_t l1, Register &b1
#define TAVIX_INSN_PARAMS_RI(PC) PC pc, Register &r1, int16_t i2
#define TAVIX_INSN_PARAMS_RIL(PC) PC pc, Register &r1, int32_t i2
#define TAVIX_INSN_PARAMS_S(PC) PC pc, int64_t d2, Register &b2
#define TAVIX_INSN_PARAMS_SI(PC) PC pc, int64_t d1, Register &b1, int8_t i2
#define TAVIX_INSN_PARAMS_SIY(PC) PC pc, int64_t d1, Register &b1, int8_t i2
#define TAVIX_INSN_PARAMS_SIL(PC) PC pc, int64_t d1, Register &b1, int16_t i2
#define TAVIX_INSN_PARAMS_SSa(PC) PC pc, int64_t d1, uint32_t l, Register &b1, int64_t d2, Register &b2
#define TAVIX_INSN_PARAMS_SSb(PC) \
    PC pc, int64_t d1, uint32_t l1, Register &b1, int64_t d2, uint32_t l2, Register &b2
#define TAVIX_INSN_PARAMS_SSc(PC) \
    PC pc, int64_t d1, uint32_t l1, Register &b1, int64_t d2, Register &b2, uint8_t i3
#define TAVIX_INSN_PARAMS_SSe(PC) \
    PC pc, Register &r1, int64_t d2, Register &b2, Register &r3, int64_t d4, Register &b4
#define TAVIX_INSN_PARAMS_SSf(PC) PC pc, int64_t d1, Register &b1, int64_t d2, uint32_t l2, Register &b2
#define TAVIX_INSN_PARAMS_SSE(PC) PC pc, int64_t d1, Register &b1, int64_t d2, Register &b2

// Inside class Interpreter: the execute routine of one row.
#define TAVIX_INSN_DECLARE(NAME, VARIANT) \
    TAVIX_LIBRARY_LOCAL void execute##NAME(TAVIX_VM_FORMAT(VARIANT, TAVIX_INSN_PARAMS_)(InsnAt<I_INSTR_##NAME>));
