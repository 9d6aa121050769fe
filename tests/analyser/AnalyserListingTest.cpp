// tavixAnalyser lists the operation words a source uses that are not
// instructions of the system, one a line, stopping at END or a MEND word.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/ProgramRunner.h"
#include "support/TempDir.h"

namespace {

using tavix::test::builtProgram;
using tavix::test::RunResult;
using tavix::test::runProgram;
using tavix::test::TempDir;

// A statement whose column 72 holds `mark`.
std::string continued(const std::string& statement, char mark = 'X')
{
    // Pads the statement with blanks to 71 characters, or cuts it there, so that the mark lands in
    // column 72 whatever the statement's length.
    std::string line = statement;
    line.resize(71, ' ');
    return line + mark + "\n";
}

// A comment line of `length` characters whose last character is `last`.
std::string commentOfLength(size_t length, char last = 'X')
{
    // The length counts the asterisk and the last character: 72 gives "*", 70 dashes and the last
    // character in column 72. It must be at least 2, because the subtraction is unsigned.
    std::string line = "*" + std::string(length - 2, '-') + last;
    return line + "\n";
}

// Runs the built tool on the source. The directory object lives until the run has returned, so the
// input file is there for as long as the tool needs it.
RunResult analyse(const std::string& source)
{
    TempDir dir;
    const auto file = dir.write("in.asm", source);
    return runProgram(builtProgram("tavixAnalyser"), {file.string()});
}

// The name becomes part of the test's name, so it has to be unique in its table and made of
// letters, digits or underscores.
struct ListingCase {
    const char* name;
    std::string source;
    std::string listing;
};

// googletest finds this overload by the argument type and prints the case name in failure messages
// instead of the raw bytes of the struct.
void PrintTo(const ListingCase& c, std::ostream* os)
{
    *os << c.name;
}

class AnalyserListing : public ::testing::TestWithParam<ListingCase> {};

TEST_P(AnalyserListing, ListsTheWordsTheTableLacks)
{
    const RunResult run = analyse(GetParam().source);
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.out, GetParam().listing);
}

// Case matters: "mvc" and "end" are listed as unknown words, and the lower-case end does not stop
// the run, so LAST follows. END stops the run without being listed, while MENDX is listed and then
// stops it. The operation is the second word of a line that begins with a label, wherever it
// stands, as "L2 OTHER" shows. A comment with a mark in column 72 swallows the next line, which is
// why HIDDEN is absent.
const ListingCase kListings[] = {
    {"MacroCallsAmongInstructions",
     "PROG     CSECT\n         GETMAIN R,LV=100\n         MVC   A(4),B\n         LA    1,0\n"
     "         MYMAC X\n",
     "GETMAIN\nMYMAC\n"},
    {"MacroDefinitionEndsAtMend",
     "         MACRO\n&L       MYDEF &P\n&X       SETA  1\n         AIF   (&X EQ 1).A\n"
     "         GBLC  &G\n         MVC   0(1,1),0(1)\n.A        ANOP\n         MEND\n         AFTER\n",
     "MACRO\nMYDEF\nSETA\nAIF\nGBLC\nANOP\nMEND\n"},
    {"EndStopsUnlisted", "         FIRST\n         END\n         SECOND\n", "FIRST\n"},
    {"LowerCaseIsNotAnInstruction", "         mvc   a,b\n         end\n         LAST\n", "mvc\nend\nLAST\n"},
    {"WordsBeginningWithMendStop", "         MENDX\n         NEXT\n", "MENDX\n"},
    {"LabelDoesNotHideTheOperation", "LABEL1   MYMAC A\nL2 OTHER\n", "MYMAC\nOTHER\n"},
    {"VariableOperationLosesItsAmpersand", "         &OP   A\n", "OP\n"},
    {"CommentFormsAreSkipped", "* MYMAC\n.* MYMAC\n/ MYMAC\n         SEEN\n", "SEEN\n"},
    {"CommaBetweenBlanksStartsTheOperands", "         FOO , BAR\n", "FOO\n"},
    {"ContinuedOperandSkipsTheNextLine",
     continued("         MYMAC A,") + "               CONT1\n         NEXT\n", "MYMAC\nNEXT\n"},
    {"ContinuationChains",
     continued("         MYMAC A,") + continued("               B,") + "               C\n         NEXT\n",
     "MYMAC\nNEXT\n"},
    {"BlankColumn72DoesNotContinue",
     continued("         MYMAC A", ' ') + "         NEXT\n", "MYMAC\nNEXT\n"},
    {"CommentOf71IsNotContinued", commentOfLength(71) + "         SEEN\n", "SEEN\n"},
    {"CommentOf72Continues", commentOfLength(72) + "         HIDDEN\n         SEEN\n", "SEEN\n"},
    {"CommentWithBlankColumn72IsNotContinued", commentOfLength(72, ' ') + "         SEEN\n", "SEEN\n"},
    {"LastCommentWithoutLineEnd", "         SEEN\n* trailing comment", "SEEN\n"},
    {"LastLineWithoutLineEnd", "         SEEN", "SEEN\n"},
    {"EmptySource", "", ""},
};

// The generator gives names such as
// Sources/AnalyserListing.ListsTheWordsTheTableLacks/EmptySource, so one case can be picked with a
// filter.
INSTANTIATE_TEST_SUITE_P(Sources, AnalyserListing, ::testing::ValuesIn(kListings),
                         [](const auto& info) { return std::string(info.param.name); });

// Each line end form gives the listing of plain line feeds.
TEST(AnalyserLineEnds, CarriageReturnsAroundLineFeedsChangeNothing)
{
    // The helpers end their lines with a line feed; cutting at 72 characters removes it, so the
    // loop can add the ending under test.
    const std::vector<std::string> lines = {
        "         MYMAC A", continued("         CONT  A,").substr(0, 72), "               SKIPPED",
        commentOfLength(72).substr(0, 72), "         HIDDEN", "         LAST"};
    std::string expected;
    for (const char* ending : {"\n", "\r\n", "\n\r"}) {
        std::string source;
        for (const auto& line : lines)
            source += line + ending;
        const RunResult run = analyse(source);
        EXPECT_EQ(run.status, 0);
        // The first round, with plain line feeds, sets the reference that the later rounds are
        // compared with.
        if (expected.empty())
            expected = run.out;
        EXPECT_EQ(run.out, expected) << "line end of " << std::string(ending).size() << " bytes";
    }
    // The fixed text makes sure the three runs are not merely wrong in the same way. SKIPPED and
    // HIDDEN are missing because the line before each has a mark in column 72.
    EXPECT_EQ(expected, "MYMAC\nCONT\nLAST\n");
}

struct CommandCase {
    const char* name;
    // Two more words are replaced before the run: "?" by the path of a file that does not exist
    // and "DIR" by the temporary directory itself.
    std::vector<std::string> args; // "@" stands for the readable source, "#" for the other one
    int status;
    std::string out;
    bool errorMessage;
};

void PrintTo(const CommandCase& c, std::ostream* os)
{
    *os << c.name;
}

class AnalyserCommandLine : public ::testing::TestWithParam<CommandCase> {};

TEST_P(AnalyserCommandLine, StatusAndOutput)
{
    TempDir dir;
    const auto first = dir.write("first.asm", "         FIRST\n");
    const auto second = dir.write("second.asm", "         SECOND\n");
    // Only the path is formed and no file is written, so opening it must fail.
    const auto unreadable = dir.path() / "missing.asm";
    std::vector<std::string> args;
    for (const auto& word : GetParam().args) {
        if (word == "@")
            args.push_back(first.string());
        else if (word == "#")
            args.push_back(second.string());
        else if (word == "?")
            args.push_back(unreadable.string());
        else if (word == "DIR")
            args.push_back(dir.path().string());
        else
            args.push_back(word);
    }
    const RunResult run = runProgram(builtProgram("tavixAnalyser"), args);
    EXPECT_EQ(run.status, GetParam().status);
    EXPECT_EQ(run.out, GetParam().out);
    // Just the presence of an error text is compared, not its wording.
    EXPECT_EQ(!run.err.empty(), GetParam().errorMessage) << run.err;
}

// Has to stand before kCommands, which copies it: objects of one source file are initialised in
// the order of their definitions.
const std::string kHelp = "Usage : tavixAnalyser [options] input_file\n\nOptions:\n  -h : help information\n"
                          "-asm : analyse assembler file (macro info)\n"
                          "-asmi: analyse preprocessed assembler file (SVC info)\n";

// Help goes to standard output with no error text, yet ends with 255 like the failures, even when
// an input file is named. Unknown options such as -zz are passed over.
const CommandCase kCommands[] = {
    {"OptionsChangeNothing", {"-asm", "@", "-asmi", "-zz"}, 0, "FIRST\n", false},
    {"LastFileNameWins", {"@", "#"}, 0, "SECOND\n", false},
    {"HelpWins", {"@", "-h"}, 255, kHelp, false},
    {"MissingInput", {"?"}, 255, "", true},
    {"DirectoryInput", {"DIR"}, 255, "", true},
    {"NoInput", {"-asm"}, 255, "", true},
};

INSTANTIATE_TEST_SUITE_P(Words, AnalyserCommandLine, ::testing::ValuesIn(kCommands),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace
