// The instruction table against the front end: every machine and extended mnemonic of the
// keyword table has a row, and the bytes a row encodes are the size the layout gives the
// statement.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "assembler/ASTGenerator/MachineOperation.h"
#include "assembler/Codegen/MachineInstructionTable.h"

using namespace tavix::assembler;

namespace tavix {
namespace {

// The name serves the operation lookup and the type the table lookup; extended decides which table
// is searched first.
struct KeywordMnemonic {
    std::string name;
    InstructionType type;
    bool extended;
};

// Each .def list is expanded through a macro defined just for it. An entry whose IN_TABLE is false
// is left out of the result, yet its I_INSTR_ constant must still exist, because the statement is
// compiled either way.
std::vector<KeywordMnemonic> keywordMnemonics()
{
    std::vector<KeywordMnemonic> mnemonics;
#define TAVIX_MACHINE_OP(NAME, IN_TABLE) \
    if (IN_TABLE) mnemonics.push_back({#NAME, I_INSTR_##NAME, false});
#include "common/MachineMnemonics.def"
#undef TAVIX_MACHINE_OP
#define TAVIX_EXTENDED_OP(NAME, IN_TABLE) \
    if (IN_TABLE) mnemonics.push_back({#NAME, I_INSTR_##NAME, true});
#include "common/ExtendedMnemonics.def"
#undef TAVIX_EXTENDED_OP
    mnemonics.push_back({"TVXDBGREG", I_INSTR_TVXDBGREG, false});
    mnemonics.push_back({"TVXDBGMEM", I_INSTR_TVXDBGMEM, false});
    return mnemonics;
}

const MachineInstructionRow* rowOf(const KeywordMnemonic& mnemonic)
{
    if (!mnemonic.extended) {
        return findMachineInstruction(mnemonic.type);
    }
    // Resolved in two steps: the extended row gives a base type, and the machine row of that type
    // is the answer. A miss at either step gives null.
    const ExtendedMnemonicRow* extended = findExtendedMnemonic(mnemonic.type);
    return extended != nullptr ? findMachineInstruction(extended->baseType) : nullptr;
}

TEST(InstructionTable, EveryKeywordMnemonicHasARowOfTheSizeTheLayoutGivesIt)
{
    for (const KeywordMnemonic& mnemonic : keywordMnemonics()) {
        const MachineInstructionRow* row = rowOf(mnemonic);
        // Fatal, because row is dereferenced below.
        ASSERT_NE(row, nullptr) << mnemonic.name;
        const auto operation = findMachineOperation(mnemonic.name);
        ASSERT_TRUE(operation.has_value()) << mnemonic.name;
        // The two sizes come by separate routes, one from the format of the row's variant and one
        // from the lookup by name.
        EXPECT_EQ(instructionLength(machineVariantShape(row->variant).format), static_cast<size_t>(operation->size))
            << mnemonic.name;
    }
}

TEST(InstructionTable, RowsAreFoundByTheirOwnType)
{
    for (const MachineInstructionRow& row : machineInstructionRows()) {
        // Addresses are compared, not contents, so two rows sharing a type would fail: the lookup
        // can return only one of them.
        EXPECT_EQ(findMachineInstruction(row.type), &row) << row.mnemonic;
    }
    for (const ExtendedMnemonicRow& row : extendedMnemonicRows()) {
        EXPECT_EQ(findExtendedMnemonic(row.type), &row) << row.mnemonic;
    }
    EXPECT_EQ(findMachineInstruction(I_INSTR_NOT_FOUND), nullptr);
    EXPECT_EQ(findMachineInstruction(I_INSTR_BRASL), nullptr);
    EXPECT_EQ(findExtendedMnemonic(I_INSTR_BRUL), nullptr);
}

} // namespace
} // namespace tavix
