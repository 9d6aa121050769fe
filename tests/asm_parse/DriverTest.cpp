// createAst as a driver: syntax-error reporting, file handling, repeated runs in one
// process, traces.
#include <gtest/gtest.h>

#include <unistd.h>

#include <string>
#include <vector>

#include "ParseHarness.h"
#include "assembler/ASTGenerator/TavixAstFactory.h"
#include "support/ProgramRunner.h"
#include "support/TempDir.h"

using namespace tavix::assembler;

namespace tavix::test {
namespace {

using Lines = std::vector<std::string>;

// Adds nothing to ParseTest; it only gives these tests a suite name of their own.
class DriverTest : public ParseTest {};

// One source text and the error it must end with. The file name is left out of the message because
// it is only known once the source has been parsed.
struct SyntaxErrorCase {
    const char* source;
    const char* message; // the first line printed after "<file>:"; "Parsing failed 1" follows
};

TEST_F(DriverTest, SyntaxErrorsPrintTheFileAndTokenLocationAndStop)
{
    // A location is line.column, or line.first-last for a token that includes the blank before it:
    // in " EQU 1" the blank and EQU take columns 1 to 4. An operand missing at the line end is
    // reported at the start of the next line, hence 2.1 for one-line sources. The literal with
    // \x85 is split in two because a hex escape takes every hex digit that follows, so an unsplit
    // "\x852" would be a single escape.
    const SyntaxErrorCase cases[] = {
        {"X    \n", "2.1 : syntax error, unexpected NEW_LINE"},
        {" LR 1,2)\n", "1.8 : syntax error, unexpected ')', expecting NEW_LINE"},
        {" LR 1,2", "1.8 : syntax error, unexpected TOK_EOF, expecting NEW_LINE"},
        {" DC F\n", "2.1 : syntax error, unexpected NEW_LINE, expecting QUOTED_STRING or '('"},
        {"X DXD F\n", "2.1 : syntax error, unexpected NEW_LINE"},
        {" EQU 1\n", "1.1-4 : syntax error, unexpected EQU"},
        {" CNOP 0\n", "2.1 : syntax error, unexpected NEW_LINE, expecting ','"},
        {" CSECT X\n", "1.7-8 : syntax error, unexpected OPERAND_ORDINARY_SYMBOL, expecting NEW_LINE"},
        {" PUNCH X\n", "1.7-8 : syntax error, unexpected OPERAND_ORDINARY_SYMBOL, expecting QUOTED_STRING"},
        {" DC FP(X+1)'1'\n", "1.9 : syntax error, unexpected '+', expecting ')'"},
        {" DC A(X+1(2))\n", "1.10 : syntax error, unexpected '(', expecting ',' or ')'"},
        {" L 1,=F\n", "2.1 : syntax error, unexpected NEW_LINE, expecting QUOTED_STRING or '('"},
        {" L 1,\x85" "2\n", "1.6 : syntax error, unexpected TOK_EOF"},
        // refusals of the rule actions
        {"A CSECT\n L 1,I'X\n", "2.6-7 : tavixc: I type attribute reference not supported"},
        {"A CSECT\n L 1,S'X\n", "2.6-7 : tavixc: S type attribute reference not supported"},
        {" L 1,=F'1'\n LTORG\n", "2.1-6 : no section for LTORG"},
        {"X LOCTR\n", "1.1-7 : no section for LOCTR"},
        // an equal sign in a DC operand opens no literal
        {" DC =F'1'F'2'\n", "1.4-5 : syntax error, unexpected '='"},
    };
    for (const SyntaxErrorCase& c : cases) {
        SCOPED_TRACE(c.source);
        const ParseOutcome outcome = parseSource(c.source);
        EXPECT_TRUE(outcome.failed);
        // The whole output is compared, so a second error after the first one would fail the test
        // too.
        EXPECT_EQ(outcome.out, outcome.module->getInputFileName() + ":" + c.message + "\nParsing failed 1\n");
    }
}

// A source without statements (what the preprocessor writes for a source of macro
// definitions only) is an empty program.
TEST_F(DriverTest, SourceWithoutStatementsIsAnEmptyModule)
{
    for (const char* source : {"", "\n", "* only a comment\n\n", "*\n* two comments\n"}) {
        SCOPED_TRACE(source);
        const ParseOutcome outcome = parseSource(source);
        EXPECT_FALSE(outcome.failed) << outcome.out;
        // The output is only searched for the error text; other output would not fail this check.
        EXPECT_EQ(outcome.out.find("syntax error"), std::string::npos) << outcome.out;
        EXPECT_TRUE(outcome.module->getInstructionList().empty());
        EXPECT_TRUE(sectionNames(*outcome.module).empty());
    }
}

TEST_F(DriverTest, StatementsBeforeASyntaxErrorStayInTheModule)
{
    std::string source = "PGM      CSECT\n";
    for (int i = 2; i <= 9; ++i) {
        source += "         LR    1," + std::to_string(i) + "\n";
    }
    source += "         LR    1,2)\n         LR    3,4\n";
    const ParseOutcome outcome = parseSource(source);
    EXPECT_TRUE(outcome.failed);
    EXPECT_EQ(outcome.out, outcome.module->getInputFileName() +
                               ":10.19 : syntax error, unexpected ')', expecting NEW_LINE\nParsing failed 1\n");
    EXPECT_EQ(outcome.module->getInstructionList().size(), 9u);
    EXPECT_EQ(sectionContents(*outcome.module, "PGM").size(), 9u);
}

TEST_F(DriverTest, ParsesAProgramFile)
{
    const ParseOutcome outcome = parseFile(fixture("asm_parse/program.asmi").string());
    ASSERT_FALSE(outcome.failed) << outcome.out;
    Module& module = *outcome.module;
    // The letter after the slash is the section kind: C for a control section, D for a dummy
    // section.
    EXPECT_EQ(sectionNames(module), (Lines{"PGM/C", "WK/D"}));
    EXPECT_EQ(sectionContents(module, "PGM"),
              (Lines{"3:CSECT", "4:USING", "5:STM", "6:LR", "7:L", "8:LA", "9:USING", "10:MVC", "11:CLC",
                     "12:BNE", "13:LM", "14:SR", "15:BR", "16:LHI", "17:BR", "18:LTORG", "7:DC", "10:DC",
                     "19:DS", "23:LOCTR", "28:END", "20:LOCTR@CONST", "21:DC@CONST", "22:DC@CONST"}));
    EXPECT_EQ(sectionContents(module, "WK"), (Lines{"24:DSECT", "25:DS", "26:DS", "27:EQU"}));
    EXPECT_TRUE(module.isLiteralTranslated());
    // A pooled literal is found by its own text, as if that were a label.
    const Instruction* literal = module.findInstructionByLabel("=CL8'TAVIX'");
    ASSERT_NE(literal, nullptr);
    EXPECT_EQ(literal->getLineNo(), 10u);
    EXPECT_EQ(literal->getSectionName(), "PGM");
}

TEST_F(DriverTest, CrLfLineEndsParseLikeLf)
{
    const std::string lf = readFile(fixture("asm_parse/program.asmi"));
    std::string crlf;
    // Only the line ends change, so line numbers stay equal and both sources must give the same
    // lists.
    for (char c : lf) {
        crlf += c == '\n' ? std::string("\r\n") : std::string(1, c);
    }
    const ParseOutcome a = parseSource(lf);
    const ParseOutcome b = parseSource(crlf);
    ASSERT_FALSE(b.failed) << b.out;
    EXPECT_EQ(sectionContents(*b.module, "PGM"), sectionContents(*a.module, "PGM"));
    EXPECT_EQ(sectionContents(*b.module, "WK"), sectionContents(*a.module, "WK"));
}

TEST_F(DriverTest, EveryRunStartsFromCleanState)
{
    // Each failing source stops the parser in the middle of something: a nominal list, a
    // literal whose text was handed over but never taken, a quoted string.
    const char* const broken[] = {"A CSECT\n LR 1,2\n DC A(X Y)\n", "A CSECT\n L 1,=F()\n",
                                  "A CSECT\n L 1,'open\n"};
    // The good source uses what the broken ones stopped in: a literal, a nominal list and plain
    // operands.
    const std::string good = "A        CSECT\n"
                             "         L     1,=F'1'\n"
                             "         DC    A(X)\n"
                             "         LR    1,2\n";
    // Each broken run comes directly before a good one, so anything it left behind would show up
    // in the good result.
    for (const char* source : broken) {
        SCOPED_TRACE(source);
        EXPECT_TRUE(parseSource(source).failed);
        const ParseOutcome outcome = parseSource(good);
        ASSERT_FALSE(outcome.failed) << outcome.out;
        EXPECT_EQ(sectionContents(*outcome.module, "A"), (Lines{"1:CSECT", "2:L", "3:DC", "4:LR"}));
        // Exactly one literal is expected; a second one would be left over from the broken source.
        ASSERT_EQ(outcome.module->getLiteralList().size(), 1u);
        EXPECT_EQ(outcome.module->getLiteralList().front()->getNameString(), "=F'1'");
        EXPECT_EQ(outcome.module->getLiteralList().front()->getSectionName(), "A");

        // No literal text of an earlier run is taken for an equal sign that opens none.
        EXPECT_TRUE(parseSource(broken[1]).failed);
        // The expected message is the one SyntaxErrorsPrintTheFileAndTokenLocationAndStop expects
        // for the same source, so the failed literal just before it may not change the outcome.
        const ParseOutcome equalSign = parseSource(" DC =F'1'F'2'\n");
        EXPECT_EQ(equalSign.out,
                  equalSign.module->getInputFileName() + ":1.4-5 : syntax error, unexpected '='\nParsing failed 1\n");
    }
}

TEST_F(DriverTest, ParserTraceGoesToStandardError)
{
    TempDir dir;
    const std::string path = dir.write("T.asmi", "A CSECT\n").string();
    Module module(path);
    TavixAstFactory factory(module);
    EXPECT_FALSE(factory.getTraceParsing());
    EXPECT_FALSE(factory.getTraceScanning());
    factory.setTraceParsing(true);
    factory.setTraceScanning(true);
    // The capture covers only createAst, and both trace switches have to be set before it runs.
    testing::internal::CaptureStderr();
    // createAst returns false when the parse succeeds.
    EXPECT_FALSE(factory.createAst(path));
    const std::string trace = testing::internal::GetCapturedStderr();
    // The first text comes from the parser's trace and the second from the scanner's, so each
    // check proves one of the two switches.
    EXPECT_NE(trace.find("Shifting token CSECT"), std::string::npos) << trace;
    EXPECT_NE(trace.find("--accepting rule at line "), std::string::npos) << trace;
}

// GoogleTest runs suites whose names end in DeathTest before the others.
TEST(DriverDeathTest, UnreadableInputEndsWithStatus999)
{
    // One path does not exist; the other exists but is a directory.
    for (const std::string& path : {std::string("/nonexistent/PGM1.asmi"), std::string("/tmp")}) {
        SCOPED_TRACE(path);
        // The block runs in a child process, and EXPECT_EXIT matches its pattern against standard
        // error only, so the child first points standard output there. Only the low eight bits of
        // an exit status reach the parent: 999 is 3 * 256 + 231, so the status seen is 231. The
        // path is part of a regular expression, where its dot matches any character.
        EXPECT_EXIT(
            {
                dup2(STDERR_FILENO, STDOUT_FILENO); // the message goes to standard output
                Module module(path);
                TavixAstFactory factory(module);
                factory.createAst(path);
            },
            testing::ExitedWithCode(999 & 0xFF), "TAVIXE1001: INPUT FILE NOT FOUND. INPUT FILE = " + path);
    }
}

} // namespace
} // namespace tavix::test
