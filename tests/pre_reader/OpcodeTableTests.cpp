// The operation-code table: word kinds, operand-less words, synonyms and the
// mnemonic list that tells instructions from macro calls.
#include <gtest/gtest.h>

#include "preprocessor/LineHandler/OpcodeTable.h"
#include "preprocessor/Parser/TavixPreKeyWord.h"
#include "preprocessor/Resource/CopybookFactory.h"
#include "preprocessor/Resource/MacroFactory.h"

using namespace tavix;
using namespace tavix::preprocessor;

namespace {

// Words that the table doesn't know, including an empty one, count as model statements, so this
// lookup can't separate MVC from MYMACRO; isMacro does that. Matching is case-sensitive, and
// "seta" is therefore unknown.
TEST(OpcodeTable, WordKinds)
{
    const OpcodeTable* table = OpcodeTable::getReference();
    EXPECT_EQ(table->lookupOpCode("SETA"), OPCODE_TYPE_SETA);
    EXPECT_EQ(table->lookupOpCode("++INCLUDE"), OPCODE_TYPE_COPY);
    EXPECT_EQ(table->lookupOpCode("COPY"), OPCODE_TYPE_COPY);
    EXPECT_EQ(table->lookupOpCode("MVC"), OPCODE_TYPE_MODEL);
    EXPECT_EQ(table->lookupOpCode("MYMACRO"), OPCODE_TYPE_MODEL);
    EXPECT_EQ(table->lookupOpCode(""), OPCODE_TYPE_MODEL);
    EXPECT_EQ(table->lookupOpCode("seta"), OPCODE_TYPE_MODEL);
    EXPECT_TRUE(table->hasNoOperand("MEXIT"));
    EXPECT_TRUE(table->hasNoOperand("ANOP"));
    EXPECT_TRUE(table->hasNoOperand("MACRO"));
    EXPECT_TRUE(table->hasNoOperand("MEND"));
    EXPECT_FALSE(table->hasNoOperand("AIF"));
    EXPECT_FALSE(table->hasNoOperand("MNOTE"));
    EXPECT_FALSE(table->hasNoOperand("MVC"));
}

TEST(OpcodeTable, AddAndRemoveWords)
{
    OpcodeTable* table = OpcodeTable::getReference();
    table->addOpCode("OTXW", OPCODE_TYPE_AIF);
    // Adding a word again replaces its kind, so no second entry hides behind the first.
    table->addOpCode("OTXW", OPCODE_TYPE_AGO);
    EXPECT_EQ(table->lookupOpCode("OTXW"), OPCODE_TYPE_AGO);
    table->removeOpCode("OTXW");
    EXPECT_EQ(table->lookupOpCode("OTXW"), OPCODE_TYPE_MODEL);
    table->removeOpCode("AIF");
    EXPECT_EQ(table->lookupOpCode("AIF"), OPCODE_TYPE_MODEL);
    // The table is shared by the process. Without this line, later tests would read AIF as a model
    // statement.
    table->addOpCode("AIF", OPCODE_TYPE_AIF);
}

TEST(OpcodeTable, SynonymChains)
{
    OpcodeTable* table = OpcodeTable::getReference();
    table->addOpSyn("OTXA", "AIF");
    table->addOpSyn("OTXA", "AGO");
    EXPECT_EQ(table->lookupOpSyn("OTXA"), "AGO") << "a later synonym replaces the earlier";
    table->addOpSyn("OTXB", "OTXC");
    // Lookup follows links to the end: OTXB leads to OTXC and that to OTXD. Once the OTXC link is
    // removed below, the same lookup stops at OTXC.
    table->addOpSyn("OTXC", "OTXD");
    EXPECT_EQ(table->lookupOpSyn("OTXB"), "OTXD");
    // A word without a synonym comes back unchanged, so callers can look up every operation code
    // without asking first.
    EXPECT_EQ(table->lookupOpSyn("OTXZ"), "OTXZ");
    table->removeOpSyn("OTXC");
    EXPECT_EQ(table->lookupOpSyn("OTXB"), "OTXC");
    // A chain back to a visited word ends at the last word not yet visited.
    table->addOpSyn("OTXE", "OTXF");
    table->addOpSyn("OTXF", "OTXE");
    // From OTXE the walk reaches OTXF, whose target has been visited, so OTXF is the answer.
    // Starting from OTXF gives the mirror image.
    EXPECT_EQ(table->lookupOpSyn("OTXE"), "OTXF");
    EXPECT_EQ(table->lookupOpSyn("OTXF"), "OTXE");
    // A word that is its own synonym is the shortest loop and must end as well.
    table->addOpSyn("OTXG", "OTXG");
    EXPECT_EQ(table->lookupOpSyn("OTXG"), "OTXG");
}

// A word counts as a macro when it isn't on the mnemonic list, so unknown words and lower-case
// spellings give true. The list includes assembler instructions such as DC as well as machine
// instructions.
TEST(OpcodeTable, InstructionsAndMacros)
{
    OpcodeTable* table = OpcodeTable::getReference();
    EXPECT_FALSE(table->isMacro("MVC"));
    EXPECT_FALSE(table->isMacro("DC"));
    EXPECT_FALSE(table->isMacro("TVXDBGREG"));
    EXPECT_TRUE(table->isMacro("MYMACRO"));
    EXPECT_TRUE(table->isMacro("mvc"));
    // Taking a mnemonic off the list turns it into a macro name. This test doesn't put MVCL back,
    // so the change lasts for the process.
    table->removeKeyword("MVCL");
    EXPECT_TRUE(table->isMacro("MVCL"));
    // Removing a word that isn't listed changes nothing for the others.
    table->removeKeyword("NOSUCHWORD");
    EXPECT_FALSE(table->isMacro("MVC"));
}

} // namespace

namespace {

// Built-in macro and copybook names give their kinds; their names become
// macro names of the statement scanner; other words give none.
TEST(BuiltInTables, NamesGiveTheirKinds)
{
    const MacroFactory* macros = MacroFactory::getFactory();
    EXPECT_EQ(macros->lookupMacro("YREGS"), OPCODE_TYPE_YREGS);
    EXPECT_EQ(macros->lookupMacro("DFHEIENT"), OPCODE_TYPE_DFHEIENT);
    // A name outside the built-in table gives NONE, and so does the lower-case spelling of one
    // inside it.
    EXPECT_EQ(macros->lookupMacro("DFHAID"), OPCODE_TYPE_NONE);
    EXPECT_EQ(macros->lookupMacro("yregs"), OPCODE_TYPE_NONE);
    EXPECT_EQ(TavixPreKeyWord::getReference()->lookupKeyWord("ASMDREG"), TavixPreParser::token::MACRO_NAME);
    const CopybookFactory* copybooks = CopybookFactory::getFactory();
    EXPECT_EQ(copybooks->lookupCopybook("DFHGDEFS"), OPCODE_TYPE_DFHGDEFS);
    EXPECT_EQ(copybooks->lookupCopybook("DFHEIBLK"), OPCODE_TYPE_DFHEIBLK);
    // YREGS is known as a macro above but not as a copybook: the two tables are separate, and each
    // answers for its own names.
    EXPECT_EQ(copybooks->lookupCopybook("YREGS"), OPCODE_TYPE_NONE);
}

} // namespace
