#pragma once
// Token kinds of the operation names of the assembler parser.
//
// Generated from the lists in common/*.def, the same lists the InstructionType values come
// from.  The bison grammar declares the same names with the same numbers: its %token lines
// are written from the lists by assembler/ASTGenerator/OperationTokens.cmake, so the kinds
// the keyword table stores are the kinds the parser expects.
//
//   0            TOK_EOF
//   258 .. 772   machine mnemonics        (common/MachineMnemonics.def order)
//   773 .. 890   extended mnemonics       (common/ExtendedMnemonics.def order)
//   891 .. 937   assembler instructions   (common/AssemblerMnemonics.def order)
//   938, 939     TVXDBGREG, TVXDBGMEM
//   940          NOT_FOUND (an operation word the table does not hold: a macro call)
//
// The token kind and the InstructionType of a name are different numbers; the parser maps
// one to the other by name (token LA gives I_INSTR_LA).

#include "common/InstructionType.h"

namespace tavix {

struct TavixToken {
    enum Kind : int {
        TOK_EOF = 0,

#define TAVIX_MACHINE_OP(NAME, IN_TABLE) NAME = 258 + mnemonic_index::MACHINE_##NAME,
#include "common/MachineMnemonics.def"
#undef TAVIX_MACHINE_OP

#define TAVIX_EXTENDED_OP(NAME, IN_TABLE) NAME = 773 + mnemonic_index::EXTENDED_##NAME,
#include "common/ExtendedMnemonics.def"
#undef TAVIX_EXTENDED_OP

#define TAVIX_ASSEMBLER_OP(NAME, IN_TABLE) NAME = 891 + mnemonic_index::ASSEMBLER_##NAME,
#include "common/AssemblerMnemonics.def"
#undef TAVIX_ASSEMBLER_OP

        TVXDBGREG = 938,
        TVXDBGMEM = 939,
        NOT_FOUND = 940,
    };
};

static_assert(258 + kMachineMnemonicCount == 773);
static_assert(773 + kExtendedMnemonicCount == 891);
static_assert(891 + kAssemblerMnemonicCount == TavixToken::TVXDBGREG);
static_assert(TavixToken::A == 258 && TavixToken::ZAP == 772);
static_assert(TavixToken::NOPR == 773 && TavixToken::JLNO == 890);
static_assert(TavixToken::PROCESS == 891 && TavixToken::DS == 909 && TavixToken::XATTR == 937);

} // namespace tavix
