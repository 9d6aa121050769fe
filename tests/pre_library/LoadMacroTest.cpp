// Loading library macro members into the program's open code: every
// top-level definition of the member once, nothing for a name already
// defined, a missing or broken member defines nothing, and a member read
// again keeps the names of its prototypes.
#include <gtest/gtest.h>

#include <sstream>

#include "LibraryFixture.h"
#include "preprocessor/AST/DataDecl.h"
#include "preprocessor/BlockHandler/BlockHandler.h"
#include "preprocessor/BlockHandler/Macro.h"
#include "preprocessor/Interpreter/IPLoadMacro.h"
#include "preprocessor/Parser/TavixPreFactory.h"
#include "preprocessor/Parser/TavixPreKeyWord.h"

using namespace tavix::preprocessor;

namespace tavix::test {
namespace {

class LoadMacro : public LibraryTest {
protected:
    void SetUp() override
    {
        LibraryTest::SetUp();
        savedOpenCode_ = IPPCB::getPCB()->getOpenCode();
        program(" LR 1,2\n");
    }
    void TearDown() override
    {
        IPPCB::getPCB()->setOpenCode(savedOpenCode_);
        LibraryTest::TearDown();
    }

    // Makes the open code of this source the program's open code.
    Macro* program(const std::string& source)
    {
        std::istringstream in(source);
        TavixPreFactory factory("PROG.asm", &in);
        EXPECT_EQ(factory.parseStatement(), 0);
        BlockHandler handler;
        handler.buildBlock(factory.getInstructionList());
        open_ = handler.getOpenCode();
        IPPCB::getPCB()->setOpenCode(open_);
        return open_;
    }

    std::vector<std::string> definitions() const
    {
        std::vector<std::string> names;
        for (auto it = open_->getMacroListBegin(); it != open_->getMacroListEnd(); ++it) {
            names.push_back((*it)->getName());
        }
        return names;
    }

    static std::vector<std::string> declarations(Macro* macro)
    {
        std::vector<std::string> names;
        for (auto it = macro->getDataListBegin(); it != macro->getDataListEnd(); ++it) {
            names.push_back((*it)->getName());
        }
        return std::vector<std::string>(names.begin() + std::min<size_t>(9, names.size()), names.end());
    }

    Macro* open_ = nullptr;

private:
    Macro* savedOpenCode_ = nullptr;
};

const char* const TwoMacros = " MACRO\n"
                              "&L LDNAME &A,&K=5\n"
                              "&L LR &A,&K\n"
                              " MEND\n"
                              " LR 3,4\n"
                              "X DC F'1'\n"
                              " MACRO\n"
                              " LDOTHER\n"
                              " BR 14\n"
                              " MEND\n";

TEST_F(LoadMacro, EveryDefinitionOfTheMemberIsAddedOnce)
{
    write("lib/LDNAME.mac", TwoMacros);
    setLibrary(dir("lib"));
    IPLoadMacro loader;
    loader.loadMacro("LDNAME");
    ASSERT_EQ(definitions(), (std::vector<std::string>{"LDNAME", "LDOTHER"}));
    Macro* name = open_->getMacro("LDNAME");
    EXPECT_EQ(name->getParent(), open_);
    EXPECT_EQ(declarations(name), (std::vector<std::string>{"&A", "&K"}));
    ASSERT_NE(name->getNameFieldDecl(), nullptr);
    EXPECT_EQ(name->getNameFieldDecl()->getName(), "&L");
    EXPECT_EQ(open_->getMacro("LDOTHER")->getParent(), open_);
    // The member's own statements and ordinary symbols are not kept.
    EXPECT_EQ(open_->getOrdSymbolListSize(), 0u);

    // Known now: neither name reads the member again.
    IPPCB::getPCB()->setPrintMacroPath(1);
    ::testing::internal::CaptureStdout();
    loader.loadMacro("LDNAME");
    loader.loadMacro("LDOTHER");
    EXPECT_EQ(::testing::internal::GetCapturedStdout(), "");
    EXPECT_EQ(definitions(), (std::vector<std::string>{"LDNAME", "LDOTHER"}));
}

// A member without the requested name is read at every call; what it
// defines is added only the first time.
TEST_F(LoadMacro, MemberWithoutTheNameIsReadAgainButAddsNothingTwice)
{
    write("lib/LDWRONG.mac", " MACRO\n LDINNER\n LR 1,1\n MEND\n");
    setLibrary(dir("lib"));
    IPLoadMacro loader;
    IPPCB::getPCB()->setPrintMacroPath(1);
    ::testing::internal::CaptureStdout();
    loader.loadMacro("LDWRONG");
    loader.loadMacro("LDWRONG");
    EXPECT_EQ(::testing::internal::GetCapturedStdout(),
              dir("lib") + "/LDWRONG.mac\n" + dir("lib") + "/LDWRONG.mac\n");
    EXPECT_EQ(definitions(), (std::vector<std::string>{"LDINNER"}));
    EXPECT_EQ(open_->getMacro("LDWRONG"), nullptr);
}

TEST_F(LoadMacro, NameDefinedInTheSourceIsNotLoaded)
{
    program(" MACRO\n LDSRC &P\n LR &P,1\n MEND\n LDSRC 2\n");
    write("lib/LDSRC.mac", " MACRO\n LDSRC &Q,&R\n MEND\n MACRO\n LDEXTRA\n MEND\n");
    setLibrary(dir("lib"));
    IPLoadMacro loader;
    loader.loadMacro("LDSRC");
    EXPECT_EQ(definitions(), (std::vector<std::string>{"LDSRC"}));
    EXPECT_EQ(declarations(open_->getMacro("LDSRC")), (std::vector<std::string>{"&P"}));
}

TEST_F(LoadMacro, MissingEmptyOrBrokenMembersDefineNothing)
{
    write("lib/LDEMPTY.mac", "* ONLY A COMMENT\n");
    write("lib/LDBROKEN.mac", " MACRO\n LDBROKEN\n&A SETA (\n MEND\n MACRO\n LDAFTER\n MEND\n");
    std::filesystem::create_directories(dir("lib/LDDIR"));
    setLibrary(dir("lib"));
    IPLoadMacro loader;
    loader.loadMacro("LDMISSING");
    loader.loadMacro("LDEMPTY");
    loader.loadMacro("LDDIR");
    loader.loadMacro("../lib/LDEMPTY");
    const size_t before = errorCount();
    ::testing::internal::CaptureStderr();
    loader.loadMacro("LDBROKEN");
    ::testing::internal::GetCapturedStderr();
    EXPECT_GT(errorCount(), before);
    EXPECT_TRUE(definitions().empty());
}

// The names of a member's prototypes are in the scanner's keyword table
// after the first read; read again (another program, or a later call), the
// line after MACRO must still be taken as the prototype.
TEST_F(LoadMacro, MemberReadAgainKeepsItsPrototypes)
{
    write("lib/LDAGAIN.mac", " MACRO\n&N LDAGAIN &A,&B=(X,Y)\n&N LR &A,1\n MEND\n"
                             " MACRO\n YREGS\n MEND\n");
    setLibrary(dir("lib"));
    IPLoadMacro loader;
    loader.loadMacro("LDAGAIN");
    ASSERT_NE(open_->getMacro("LDAGAIN"), nullptr);
    EXPECT_EQ(TavixPreKeyWord::getReference()->lookupKeyWord("LDAGAIN"), TavixPreParser::token::MACRO_NAME);

    program(" LR 1,2\n");
    loader.loadMacro("LDAGAIN");
    Macro* again = open_->getMacro("LDAGAIN");
    ASSERT_NE(again, nullptr);
    EXPECT_EQ(declarations(again), (std::vector<std::string>{"&A", "&B"}));
    EXPECT_EQ(definitions(), (std::vector<std::string>{"LDAGAIN", "YREGS"}));
}

} // namespace
} // namespace tavix::test
