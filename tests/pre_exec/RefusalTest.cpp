// Statements the translator refuses: the two lines of the refusal, then one
// naming file, line and the command or option at fault; the statement stays
// as a comment (never an EXEC macro call) and the run fails.
#include <gtest/gtest.h>

#include "ExecRun.h"
#include "PreprocessorRun.h"

using namespace exectest;

namespace {

// Ends where the echoed statement begins, so a search for this text plus the statement plus ";\n"
// proves that both lines stand together and show the right statement.
const std::string refusedLines = "TAVIXPP: INVALID SYNTAX FOUND IN CICS STATEMENT. IGNORING.\ncics_stmt : ";

struct Refusal {
    std::string statement; // from column 10
    std::string message;   // after "<file>:<line>: "
};

// Our translator names what it refuses.
const std::vector<Refusal> ourRefusals = {
    {"EXEC CICS DELAY INTERVAL(10)", "EXEC CICS DELAY is not supported"},
    {"EXEC CICS READQ XX QUEUE('Q')", "EXEC CICS READQ XX is not supported"},
    {"EXEC CICS RETURN FOOBAR(1)", "EXEC CICS RETURN: option FOOBAR is not supported"},
    {"EXEC CICS LINK PROGRAM('A') PROGRAM('B')", "EXEC CICS LINK: option PROGRAM is given twice"},
    {"EXEC CICS LINK PROGRAM", "EXEC CICS LINK: option PROGRAM needs an argument"},
    {"EXEC CICS SYNCPOINT ROLLBACK(X)", "EXEC CICS SYNCPOINT: option ROLLBACK takes no argument"},
    {"EXEC CICS READ FILE('F') INTO(100)", "EXEC CICS READ: the argument of option INTO is not allowed in that form"},
    {"EXEC CICS LINK PROGRAM('A)", "EXEC CICS LINK: a quoted string without its closing quote"},
};

// Records of another translator: names are taken only when they end within their field.
struct ForeignRefusal {
    // Becomes the end of the gtest test name, so it has to be unique in the table and made of
    // letters, digits or underscores.
    const char* label;
    // The order is rc, fn, fn_sup, optargflag, optflag, argnum. The first is the code quoted in
    // the general message, the last says how many argument slots count.
    std::string numbers;
    // One "kind:move:name" per slot. In these records slot 0 holds the command and slot 1 the
    // option.
    std::vector<std::string> args;
    std::string message;
};

// OptionMissing writes both names but sets argnum to 1, so FOOBAR in slot 1 must not be used and
// the text falls back to "code 7". NameWithoutEnd has the same numbers as CommandNamed, yet its
// name has no terminator, so it falls back to "code 6".
const std::vector<ForeignRefusal> foreignRefusals = {
    {"NoNames", "12 0 0 0 0 0", {}, "EXEC CICS statement refused by the translator (code 12)"},
    {"CommandNamed", "6 0 0 0 0 2", {"0:0:DELAY", "0:0:"}, "EXEC CICS DELAY is not supported"},
    {"OptionNamed", "7 0 0 0 0 2", {"0:0:RETURN", "0:0:FOOBAR"}, "EXEC CICS RETURN: option FOOBAR is not supported"},
    {"OptionMissing", "7 0 0 0 0 1", {"0:0:RETURN", "0:0:FOOBAR"},
     "EXEC CICS statement refused by the translator (code 7)"},
    {"NameWithoutEnd", "6 0 0 0 0 2", {"0:0:@NONUL", "0:0:"},
     "EXEC CICS statement refused by the translator (code 6)"},
    {"UnknownCode", "-5 0 0 0 0 2", {"0:0:RETURN", "0:0:"},
     "EXEC CICS statement refused by the translator (code -5)"},
};

class ForeignRefusalTest : public testing::TestWithParam<ForeignRefusal> {};

} // namespace

// All statements share one source, so the run also shows that a refusal does not stop the
// translation of the statements after it.
TEST(ExecCicsRefusal, OurTranslatorNamesTheCommandOrOption)
{
    tavix::test::TempDir dir;
    std::string source = "PGM      DFHEIENT\n";
    for (const Refusal& refusal : ourRefusals) {
        // Nine blanks put the statement in column 10, after an empty name field.
        source += "         " + refusal.statement + "\n";
    }
    source += "REFUSED  EXEC CICS DELAY\n         EXEC CICS RETURN\n         B     REFUSED\n         END   PGM\n";
    CicsRunSetup setup;
    // The home of the build itself, with no script: the messages come from the real translator,
    // not from the scripted one.
    setup.home = std::string(TAVIX_BUILD_HOME);
    const CicsRun result = runCics(dir, source, setup);
    EXPECT_EQ(result.run.status, 255);
    for (std::size_t i = 0; i < ourRefusals.size(); ++i) {
        const std::string place = result.input + ":" + std::to_string(i + 2) + ": ";
        EXPECT_NE(result.run.err.find("TAVIXPP: " + place + ourRefusals[i].message + "\n"), std::string::npos)
            << ourRefusals[i].statement << "\n" << result.run.err;
        EXPECT_NE(result.run.out.find(refusedLines + ourRefusals[i].statement + ";\n"), std::string::npos)
            << result.run.out;
    }
    // Either text would mean that a refused statement was left in the source as code instead of as
    // a comment.
    EXPECT_EQ(result.run.err.find("EXEC is not a supported instruction"), std::string::npos) << result.run.err;
    EXPECT_EQ(result.run.err.find("MACRO NOT FOUND"), std::string::npos) << result.run.err;
    EXPECT_NE(result.run.err.find(pretest::failLine(-1, result.input)), std::string::npos) << result.run.err;
    EXPECT_TRUE(result.asmi.empty());
}

TEST_P(ForeignRefusalTest, NamesOnlyWhatTheRecordNames)
{
    const ForeignRefusal& refusal = GetParam();
    tavix::test::TempDir dir;
    // The scripted translator compares the whole text, final semicolon included; a key that
    // differs would be answered with 99 instead of the record's code.
    const CicsRun result = runCics(dir, "         EXEC CICS RETURN\n         END\n",
                                   scripted({scriptLine("EXEC CICS RETURN;", refusal.numbers, refusal.args)}));
    EXPECT_EQ(result.run.status, 255);
    EXPECT_NE(result.run.out.find(refusedLines + "EXEC CICS RETURN;\n"), std::string::npos) << result.run.out;
    EXPECT_NE(result.run.err.find("TAVIXPP: " + result.input + ":1: " + refusal.message + "\n"), std::string::npos)
        << result.run.err;
    EXPECT_EQ(result.run.err.find("MACRO NOT FOUND"), std::string::npos) << result.run.err;
    EXPECT_TRUE(result.asmi.empty());
}

INSTANTIATE_TEST_SUITE_P(Records, ForeignRefusalTest, testing::ValuesIn(foreignRefusals),
                         [](const testing::TestParamInfo<ForeignRefusal>& info) { return info.param.label; });
