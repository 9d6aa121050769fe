// Built-in copybooks: the name tables, the texts as generated, and what a COPY of
// DFHGDEFS leaves declared for the statements after it.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "preprocessor/AST/GlobalSymbolTable.h"
#include "preprocessor/Preprocessor/Preprocessor.h"
#include "preprocessor/Resource/CopybookFactory.h"
#include "preprocessor/Resource/CopybookMacroInformationPool.h"
#include "preprocessor/Resource/MacroFactory.h"
#include "support/TempDir.h"

// A run's objects live until the process ends. Weak: another file of the suite may say the same.
extern "C" __attribute__((weak, used)) const char* __lsan_default_options()
{
    return "detect_leaks=0";
}

namespace {

using namespace tavix::preprocessor;

struct Lookup {
    const char* name;
    OpCodeType copybook;
    OpCodeType macro;
};

TEST(CopybookLookup, IsExactAndEachTableHoldsOnlyItsOwnNames)
{
    const Lookup cases[] = {
        {"DFHAID", OPCODE_TYPE_DFHAID, OPCODE_TYPE_NONE},     {"DFHBMSCA", OPCODE_TYPE_DFHBMSCA, OPCODE_TYPE_NONE},
        {"DFHEIBLK", OPCODE_TYPE_DFHEIBLK, OPCODE_TYPE_NONE}, {"DFHGDEFS", OPCODE_TYPE_DFHGDEFS, OPCODE_TYPE_NONE},
        {"dfhaid", OPCODE_TYPE_NONE, OPCODE_TYPE_NONE},       {"DFHAID ", OPCODE_TYPE_NONE, OPCODE_TYPE_NONE},
        {"DFHEIENT", OPCODE_TYPE_NONE, OPCODE_TYPE_DFHEIENT}, {"DFHCSAD", OPCODE_TYPE_NONE, OPCODE_TYPE_NONE},
    };
    for (const Lookup& c : cases) {
        EXPECT_EQ(CopybookFactory::getFactory()->lookupCopybook(c.name), c.copybook) << c.name;
        EXPECT_EQ(MacroFactory::getFactory()->lookupMacro(c.name), c.macro) << c.name;
    }
}

struct Text {
    OpCodeType type;
    std::size_t lines;
    const char* first; // the first line
    const char* holds; // a line the text must hold as written
};

// The raw texts, before COPY interprets them: a doubled ampersand and the blanks
// after an operation without operand are still there.
TEST(CopybookText, HasItsStatementsAndNothingElse)
{
    const Text cases[] = {
        {OPCODE_TYPE_DFHAID, 36, "DFHNULL     EQU       C' '\n", "DFHENTER    EQU       C''''\n"},
        {OPCODE_TYPE_DFHBMSCA, 67, "DFHBMPEM    EQU       X'19'\n", "DFHBMUNN    EQU       C'&&'\n"},
        {OPCODE_TYPE_DFHEIBLK, 34, "DFHEIBLK    DSECT     \n", "            USING     *,DFHEIBR\n"},
        {OPCODE_TYPE_DFHGDEFS, 49, "            GBLA      &VSDSECT\n", "            GBLB      &BMSOPT(32)\n"},
    };
    for (const Text& c : cases) {
        const std::string text = CopybookFactory::getFactory()->getCopybookString(c.type);
        EXPECT_EQ(static_cast<std::size_t>(std::count(text.begin(), text.end(), '\n')), c.lines) << c.first;
        EXPECT_TRUE(text.ends_with('\n')) << c.first;
        EXPECT_TRUE(text.starts_with(c.first)) << text;
        EXPECT_NE(text.find(std::string("\n") + c.holds), std::string::npos) << text;
        EXPECT_EQ(CopybookFactory::getFactory()->getCopybookString(c.type), text) << "a second COPY differs";
    }
}

TEST(CopybookTextDeathTest, OfAKindThatIsNoCopybookStops)
{
    EXPECT_EXIT(CopybookFactory::getFactory()->getCopybookString(OPCODE_TYPE_DFHEIENT), ::testing::ExitedWithCode(255),
                "TAVIXPP: not supported");
}

// COPY DFHGDEFS declares the set with its dimensions, and a built-in copybook
// leaves no used-member record.
TEST(CopyDFHGDEFS, DeclaresTheGlobalsForTheOpenCode)
{
    tavix::test::TempDir dir;
    const std::string input = dir.write("G.asm", "         COPY  DFHGDEFS\n&BMSWK(10) SETB 1\n         END\n").string();
    Preprocessor preprocessor;
    preprocessor.setInMemory(true);
    const char* argv[] = {"tavixpp", "-i", input.c_str()};
    ASSERT_EQ(preprocessor.parseArguments(3, argv), 0);
    ASSERT_EQ(preprocessor.preprocess(), 0);

    const auto& globals = GlobalSymbolTable::getGlobalDataList();
    auto dimensionOf = [&](const std::string& name) -> uint64_t {
        for (DataDecl* decl : globals)
            if (decl->getName() == name)
                return decl->getDimSize();
        return 0;
    };
    EXPECT_EQ(dimensionOf("&BMSDEV"), 24u);
    EXPECT_EQ(dimensionOf("&BMSOPT"), 32u);
    EXPECT_EQ(dimensionOf("&BMSWK"), 10u);
    EXPECT_EQ(dimensionOf("&ZOUTPUT"), 1u);
    EXPECT_TRUE(CopybookMacroInformationPool::GetInstance()->GetCopybookMacroList().empty());
    EXPECT_TRUE(CopybookMacroInformationPool::GetInstance()->GetMissingCopybookMacroList().empty());
}

} // namespace
