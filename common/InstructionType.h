#pragma once
// InstructionType: the statement kinds of the assembler.
//
// The operation names are kept once, as X-macro lists: common/MachineInstructions.def
// (machine instructions, extended mnemonics, pseudo-instructions; viewed by name through
// common/MachineMnemonics.def and common/ExtendedMnemonics.def) and
// common/AssemblerMnemonics.def. This header and the parser token kinds
// (assembler/ASTGenerator/TavixToken.h) are generated from them by the preprocessor.
// Values:
//   0            I_INSTR_NULL
//   256 .. 770   I_INSTR_<machine mnemonic>       (common/MachineMnemonics.def order)
//   771 .. 817   I_INSTR_<assembler instruction>  (common/AssemblerMnemonics.def order)
//   818 .. 935   I_INSTR_<extended mnemonic>      (common/ExtendedMnemonics.def order)
//   936 .. 938   I_INSTR_TVXSVC, I_INSTR_TVXDBGREG, I_INSTR_TVXDBGMEM
//   939 .. 952   expression, symbol, location, data and keyword codes
//   10000        I_INSTR_NOT_FOUND (a macro call)

namespace tavix {

// Position (from 0) of every operation name within its list.  Used to number the
// InstructionType values and the token kinds; nothing else should depend on it.
namespace mnemonic_index {

enum Machine : int {
#define TAVIX_MACHINE_OP(NAME, IN_TABLE) MACHINE_##NAME,
#include "common/MachineMnemonics.def"
#undef TAVIX_MACHINE_OP
    MACHINE_COUNT
};

enum Assembler : int {
#define TAVIX_ASSEMBLER_OP(NAME, IN_TABLE) ASSEMBLER_##NAME,
#include "common/AssemblerMnemonics.def"
#undef TAVIX_ASSEMBLER_OP
    ASSEMBLER_COUNT
};

enum Extended : int {
#define TAVIX_EXTENDED_OP(NAME, IN_TABLE) EXTENDED_##NAME,
#include "common/ExtendedMnemonics.def"
#undef TAVIX_EXTENDED_OP
    EXTENDED_COUNT
};

} // namespace mnemonic_index

// Number of names in each list, and how many of them the keyword table holds.
inline constexpr int kMachineMnemonicCount = mnemonic_index::MACHINE_COUNT;
inline constexpr int kAssemblerMnemonicCount = mnemonic_index::ASSEMBLER_COUNT;
inline constexpr int kExtendedMnemonicCount = mnemonic_index::EXTENDED_COUNT;

inline constexpr int kMachineMnemonicInTableCount = 0
#define TAVIX_MACHINE_OP(NAME, IN_TABLE) + (IN_TABLE)
#include "common/MachineMnemonics.def"
#undef TAVIX_MACHINE_OP
    ;
inline constexpr int kAssemblerMnemonicInTableCount = 0
#define TAVIX_ASSEMBLER_OP(NAME, IN_TABLE) + (IN_TABLE)
#include "common/AssemblerMnemonics.def"
#undef TAVIX_ASSEMBLER_OP
    ;
inline constexpr int kExtendedMnemonicInTableCount = 0
#define TAVIX_EXTENDED_OP(NAME, IN_TABLE) + (IN_TABLE)
#include "common/ExtendedMnemonics.def"
#undef TAVIX_EXTENDED_OP
    ;

enum InstructionType : int {
    I_INSTR_NULL = 0,

#define TAVIX_MACHINE_OP(NAME, IN_TABLE) I_INSTR_##NAME = 256 + mnemonic_index::MACHINE_##NAME,
#include "common/MachineMnemonics.def"
#undef TAVIX_MACHINE_OP

#define TAVIX_ASSEMBLER_OP(NAME, IN_TABLE) I_INSTR_##NAME = 771 + mnemonic_index::ASSEMBLER_##NAME,
#include "common/AssemblerMnemonics.def"
#undef TAVIX_ASSEMBLER_OP

#define TAVIX_EXTENDED_OP(NAME, IN_TABLE) I_INSTR_##NAME = 818 + mnemonic_index::EXTENDED_##NAME,
#include "common/ExtendedMnemonics.def"
#undef TAVIX_EXTENDED_OP

    I_INSTR_TVXSVC = 936, // no mnemonic and no token; never produced
    I_INSTR_TVXDBGREG = 937,
    I_INSTR_TVXDBGMEM = 938,

    I_EXPR_ADD = 939,
    I_EXPR_SUBTRACT,
    I_EXPR_MULTIPLY,
    I_EXPR_DIVIDE,
    I_EXPR_UNARY_PLUS,
    I_EXPR_UNARY_MINUS,
    I_EXPR_QUOTED_STRING,
    I_SYMBOL_REF,
    I_LOCATION_INFO,
    I_LOCATION_COUNTER,
    I_SYMBOL_DEF,
    I_SYMBOL_SYSTEM,
    I_DATA_DEF,
    I_KEYWORD_PARM, // 952

    I_INSTR_NOT_FOUND = 10000, // a macro call: an operation word not in the keyword table
};

// The lists and their fixed numbering.
static_assert(kMachineMnemonicCount == 515 && kMachineMnemonicInTableCount == 231);
static_assert(kAssemblerMnemonicCount == 47 && kAssemblerMnemonicInTableCount == 42);
static_assert(kExtendedMnemonicCount == 118 && kExtendedMnemonicInTableCount == 89);
static_assert(I_INSTR_A == 256 && I_INSTR_EX == 395 && I_INSTR_ZAP == 770);
static_assert(256 + kMachineMnemonicCount == 771 && I_INSTR_PROCESS == 771);
static_assert(I_INSTR_CSECT == 785 && I_INSTR_DC == 787 && I_INSTR_DS == 789);
static_assert(771 + kAssemblerMnemonicCount == 818 && I_INSTR_XATTR == 817);
static_assert(I_INSTR_NOPR == 818 && I_INSTR_JLNO == 935);
static_assert(818 + kExtendedMnemonicCount == I_INSTR_TVXSVC);
static_assert(I_KEYWORD_PARM == 952);

} // namespace tavix
