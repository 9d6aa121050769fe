// The parsing driver over whole inputs: which statements become which
// instructions, their line positions, EXEC recording and read faults.
#include <gtest/gtest.h>

#include <sstream>

#include "preprocessor/AST/MacroInstruction.h"
#include "preprocessor/AST/ModelInstruction.h"
#include "preprocessor/Parser/TavixPreFactory.h"
#include "preprocessor/Parser/TavixPreKeyWord.h"
#include "preprocessor/Resource/ErrorInformationPool.h"
#include "preprocessor/Resource/ExecInformationPool.h"

using namespace tavix;
using namespace tavix::preprocessor;

// Instructions and syntax trees live until the process ends and are never
// freed; leak checking of sanitizer builds would only list them.
extern "C" const char* __lsan_default_options()
{
    return "detect_leaks=0";
}

namespace {

// Builds columns 1 to 72 of a card. resize pads a short text and cuts a long one at 71, so mark
// always lands in column 72, where a non-blank character means that the statement continues on the
// next card.
std::string card(const std::string& text, char mark)
{
    std::string line = text;
    line.resize(71, ' ');
    return line + mark;
}

// Outcome of one parse. The pointers refer to instructions that the parser created; nothing here
// frees them.
struct Parsed {
    int rc = 0;
    std::vector<Instruction*> instructions;
};

// Parses a whole source held in memory. The list is copied out because the factory ends with this
// function, while the instructions it points to live on. A factory without a list gives an empty
// vector, so tests that must tell the two apart use the factory directly.
Parsed parse(const std::string& source, const std::string& name = "T.asm")
{
    std::istringstream in(source);
    TavixPreFactory factory(name, &in);
    Parsed parsed;
    parsed.rc = factory.parseStatement();
    if (factory.getInstructionList() != nullptr) {
        parsed.instructions = *factory.getInstructionList();
    }
    return parsed;
}

// Gives null for an instruction of another kind, so the cast happens only after the type has been
// checked.
const ModelInstruction* model(const Instruction* inst)
{
    return inst->getType() == INST_TYPE_MODEL ? static_cast<const ModelInstruction*>(inst) : nullptr;
}

TEST(ParsingDriver, CommentsOnlyGiveNoList)
{
    // With nothing but comments the list pointer itself stays null, so a caller must test it
    // before use.
    std::istringstream in("* ONE\n.* TWO\n");
    TavixPreFactory factory("T.asm", &in);
    EXPECT_EQ(factory.parseStatement(), 0);
    EXPECT_EQ(factory.getInstructionList(), nullptr);
}

TEST(ParsingDriver, ModelStatementsCarryTheirFirstCardLine)
{
    const Parsed parsed = parse(card(" MVC A,", 'X') + "\n" + card("               B,", 'X') + "\n" +
                                card("               C", ' ') + "\n* NOTE\n LR 1,2\n");
    ASSERT_EQ(parsed.rc, 0);
    ASSERT_EQ(parsed.instructions.size(), 2u);
    const ModelInstruction* second = model(parsed.instructions[1]);
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(second->getOperationField(), "LR");
    EXPECT_EQ(second->getLocString(), "(5.1-5.71)");
    EXPECT_EQ(second->getFileName(), "T.asm");
    EXPECT_EQ(model(parsed.instructions[0])->getOperandField(), "A,B,C");
}

TEST(ParsingDriver, LineAfterMacroIsThePrototype)
{
    const Parsed parsed = parse(" MACRO\n* NOTE\n&L PRXMAC &A,&B=1\n&L LR &A,&B\n MEND\n");
    ASSERT_EQ(parsed.rc, 0);
    // The four are MACRO, the prototype, the LR model statement and MEND. The comment after MACRO
    // yields no instruction and doesn't use up the place of the prototype.
    ASSERT_EQ(parsed.instructions.size(), 4u);
    ASSERT_EQ(parsed.instructions[1]->getType(), INST_TYPE_MACRO);
    // Called through Instruction, getType gives the instruction kind; through MacroInstruction it
    // gives the macro kind, hence the cast before the second check.
    EXPECT_EQ(static_cast<MacroInstruction*>(parsed.instructions[1])->getType(), MACRO_TYPE_PROTO);
    EXPECT_EQ(parsed.instructions[2]->getType(), INST_TYPE_MODEL);
}

// A name the keyword table already knows as a macro (a member read again, a
// second definition, a built-in name) is still a prototype after MACRO;
// elsewhere the same word stays a macro call.
TEST(ParsingDriver, KnownMacroNameAfterMacroIsStillThePrototype)
{
    // The keyword table is shared by the whole process and the word isn't removed again, so it
    // needs a name that other tests don't use.
    TavixPreKeyWord::getReference()->addKeyWord("KNOWNMAC", TavixPreParser::token::MACRO_NAME);
    const struct {
        std::string source;
        bool nameField;
        // The default (1,2) counts as part of one parameter: &A and &K make two.
        size_t parameters;
    } cases[] = {
        {" MACRO\n KNOWNMAC\n MEND\n", false, 0},
        {" MACRO\n&L KNOWNMAC &A,&K=(1,2)\n&L LR &A,&K\n MEND\n", true, 2},
        {" MACRO\n* NOTE\n KNOWNMAC &A\n MEND\n", false, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.source);
        const Parsed parsed = parse(c.source);
        ASSERT_EQ(parsed.rc, 0);
        ASSERT_GE(parsed.instructions.size(), 3u);
        ASSERT_EQ(parsed.instructions[1]->getType(), INST_TYPE_MACRO);
        auto* proto = static_cast<MacroInstruction*>(parsed.instructions[1]);
        ASSERT_EQ(proto->getType(), MACRO_TYPE_PROTO);
        auto* prototype = static_cast<MacroProtoInstruction*>(proto);
        EXPECT_EQ(prototype->getMacroName(), "KNOWNMAC");
        EXPECT_EQ(prototype->getNameField() != nullptr, c.nameField);
        EXPECT_EQ(prototype->getParameterListSize(), c.parameters);
    }

    // No MACRO statement precedes this one, so the known name is read as a call with operands.
    TavixPreFactory factory;
    ASSERT_EQ(factory.parseStatement(" KNOWNMAC 1,K=2"), 0);
    ASSERT_NE(factory.getCurrentInst(), nullptr);
    EXPECT_EQ(factory.getCurrentInst()->getType(), INST_TYPE_MCALL);
    EXPECT_FALSE(factory.isPrototypeMode());
}

TEST(ParsingDriver, SyntaxErrorStopsTheList)
{
    // The statement before the error stays in the list and the one after it is never reached,
    // hence one instruction and a nonzero code.
    const Parsed parsed = parse(" LR 1,2\n&A SETA (\n LR 3,4\n");
    EXPECT_NE(parsed.rc, 0);
    ASSERT_EQ(parsed.instructions.size(), 1u);
    EXPECT_EQ(model(parsed.instructions[0])->getOperandField(), "1,2");
}

TEST(ParsingDriver, ExecStatementsAreRecordedWhenCollecting)
{
    ExecInformationPool* pool = ExecInformationPool::GetInstance();
    // The pool outlives each test and may already hold records, so the checks count from this
    // size.
    const size_t before = pool->GetExecInformationList().size();
    // With recording off, the EXEC statement becomes an ordinary instruction and the pool doesn't
    // grow.
    const Parsed off = parse(" EXEC CICS RETURN\n");
    EXPECT_EQ(off.instructions.size(), 1u);
    EXPECT_EQ(pool->GetExecInformationList().size(), before);

    pool->setUsing(true);
    const Parsed on = parse(" LR 1,2\n EXEC CICS SEND MAP('M')\n EXEC SQL SELECT 1\n EXEC DLI GU\n");
    // Recording is switched off before the first check, because a failing ASSERT leaves the test
    // at once and would keep it on for later tests.
    pool->setUsing(false);
    // With recording on, the EXEC statements go to the pool instead of the list, which leaves LR
    // alone.
    EXPECT_EQ(on.instructions.size(), 1u);
    const auto& list = pool->GetExecInformationList();
    ASSERT_EQ(list.size(), before + 3);
    // A CICS record keeps the text after EXEC CICS. For the other two the content is just the word
    // that follows EXEC, so SELECT 1 and GU don't appear.
    EXPECT_EQ(list[before].GetType(), ExecInformation::CICS);
    EXPECT_EQ(list[before].GetContent(), "SEND MAP('M')");
    EXPECT_EQ(list[before].GetBeginLineNum(), 2u);
    EXPECT_EQ(list[before].GetEndLineNum(), 2u);
    EXPECT_EQ(list[before + 1].GetType(), ExecInformation::ETC);
    EXPECT_EQ(list[before + 1].GetContent(), "SQL");
    EXPECT_EQ(list[before + 2].GetType(), ExecInformation::ETC);
    EXPECT_EQ(list[before + 2].GetContent(), "DLI");
}

TEST(ParsingDriver, ReadFaultsFailAndAreRecordedWithFileAndLine)
{
    const struct {
        std::string source;
        unsigned line;
        size_t kept;
    } cases[] = {
        {" LR 1,2\n LR 3,4\n" + std::string(1500, 'X') + "\n LR 5,6\n", 3, 2},
        {" LR 1,2\n" + card(" LR 3,", 'X') + "\n", 2, 1},
    };
    for (const auto& c : cases) {
        const size_t before = ErrorInformationPool::GetInstance()->GetErrorInformationList().size();
        const Parsed parsed = parse(c.source, "FAULT.asm");
        // Both kinds of fault come back as -1, and the instructions read before the fault remain
        // available.
        EXPECT_EQ(parsed.rc, -1);
        EXPECT_EQ(parsed.instructions.size(), c.kept);
        const auto& errors = ErrorInformationPool::GetInstance()->GetErrorInformationList();
        ASSERT_EQ(errors.size(), before + 1);
        EXPECT_EQ(errors.back().GetErrorFilename(), "FAULT.asm");
        EXPECT_EQ(errors.back().GetBeginLineNum(), c.line);
        EXPECT_EQ(errors.back().GetErrorCode(), -1);
    }
}

TEST(ParsingDriver, SingleStatementsKeepTheLastInstruction)
{
    TavixPreFactory factory;
    EXPECT_EQ(factory.getCurrentInst(), nullptr);
    EXPECT_EQ(factory.parseStatement(" AGO .X"), 0);
    Instruction* first = factory.getCurrentInst();
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(factory.getCurrentStr(), " AGO .X");
    // A failed parse leaves the current instruction alone, so after an error getCurrentInst still
    // returns the one from the last good statement. The return code has to be checked first.
    EXPECT_NE(factory.parseStatement("&A SETA ("), 0);
    EXPECT_EQ(factory.getCurrentInst(), first);
}

TEST(ParsingDriver, MissingFileCannotBeOpened)
{
    TavixPreFactory factory;
    // The name is kept even though the open failed, so it can still be used in a message.
    EXPECT_EQ(factory.openFile("/nonexistent/X.asm"), -1);
    EXPECT_EQ(factory.getFileName(), "/nonexistent/X.asm");
    TavixPreFactory unopened("/nonexistent/X.asm");
    // A factory constructed on a missing file behaves as if the input were empty, with code 0 and
    // no list. Of the two ways shown, openFile is the one that reports the failure.
    EXPECT_EQ(unopened.parseStatement(), 0);
    EXPECT_EQ(unopened.getInstructionList(), nullptr);
}

} // namespace
