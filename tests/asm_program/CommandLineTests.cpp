// Command line of tavixa: accepted and rejected words, messages and exit statuses.
#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "AssemblerRun.h"

namespace tavix::test {
namespace {

// The columns are those line() produces: operation after 12 characters, operand after 22. The
// debug option test quotes the name PGM, the line numbers and the code of the BR, so a change here
// has to be carried over there.
const char* const minimalSource = "PGM         CSECT\n            BR        14\n            END\n";

// The path of the built program is part of the message, so the line is put together at run time
// and the case table writes USAGE in its place.
std::string usageLine() {
    return "Usage : " + builtProgram("tavixa") + " -i [input_file_name] -o [output_file_name]\n";
}

// The placeholders are resolved in the test body, which lets the table stay free of file names
// except where a message quotes one.
struct RejectedCase {
    const char* what;
    std::vector<std::string> args; // "IN" and "OUT" stand for a real input and output path
    std::string expectedOut;       // standard output, exactly
    std::string expectedErr;       // standard error, exactly ("USAGE": the usage line)
};

// Shows a failing case by its description; like the struct, it has to be in this namespace for
// GoogleTest to pick it up.
void PrintTo(const RejectedCase& c, std::ostream* out) {
    *out << c.what;
}

class RejectedCommandLine : public testing::TestWithParam<RejectedCase> {};

TEST_P(RejectedCommandLine, EndsWith255AndWritesNothing) {
    const RejectedCase& c = GetParam();
    TempDir dir;
    // A valid source is present for each case, so a rejection comes from the words and not from a
    // missing input file.
    dir.write("IN.asmi", minimalSource);
    std::vector<std::string> args;
    for (const std::string& word : c.args) {
        // Only a whole word is replaced. IN becomes a path relative to the working directory, and
        // this is why the bare file name case expects IN.asmi in its message.
        args.push_back(word == "IN" ? "IN.asmi" : word == "OUT" ? "OUT.asmo" : word);
    }
    const RunResult run = runTavixa(args, dir.path());
    // Signal 0 tells an ordinary exit from a death by a signal, which the status alone might not
    // show.
    EXPECT_EQ(run.signal, 0) << c.what;
    EXPECT_EQ(run.status, 255) << c.what;
    EXPECT_EQ(run.out, c.expectedOut) << c.what;
    EXPECT_EQ(run.err, c.expectedErr == "USAGE" ? usageLine() : c.expectedErr) << c.what;
    EXPECT_FALSE(dir.exists("OUT.asmo")) << c.what;
}

// The three words -i IN -o give the usage line, while the four words -i IN -g -o name the missing
// value after -o, so too short a command line is turned down before its options are looked at. A
// repeated -i or -o prints nothing on standard output, whereas an unknown word is named there.
// Only the first unknown word is named: -bogus behind extra leaves no trace.
INSTANTIATE_TEST_SUITE_P(
    Tavixa, RejectedCommandLine,
    testing::Values(
        RejectedCase{"no words", {}, "", "USAGE"},
        RejectedCase{"three words", {"-i", "IN", "-o"}, "", "USAGE"},
        RejectedCase{"two words", {"-i", "IN"}, "", "USAGE"},
        RejectedCase{"-i twice", {"-i", "IN", "-i", "IN", "-o", "OUT"}, "", "tavixa - invalid compile option\n"},
        RejectedCase{"-o twice", {"-o", "OUT", "-i", "IN", "-o", "OUT"}, "", "tavixa - invalid compile option\n"},
        RejectedCase{"extra word; later words not examined",
                     {"-i", "IN", "-o", "OUT", "extra", "-bogus"},
                     "invalid option - extra\n",
                     "tavixa - invalid compile option\n"},
        RejectedCase{"bare file name", {"IN", "-i", "IN", "-o", "OUT"}, "invalid option - IN.asmi\n",
                     "tavixa - invalid compile option\n"},
        RejectedCase{"no = forms", {"-i", "IN", "-o", "OUT", "--debug=1"}, "invalid option - --debug=1\n",
                     "tavixa - invalid compile option\n"},
        RejectedCase{"options are case sensitive", {"-i", "IN", "-o", "OUT", "-G"}, "invalid option - -G\n",
                     "tavixa - invalid compile option\n"},
        RejectedCase{"-i without a value", {"-g", "-o", "OUT", "-d", "-i"}, "", "tavixa - missing value after -i\n"},
        RejectedCase{"-o without a value", {"-i", "IN", "-g", "-o"}, "", "tavixa - missing value after -o\n"},
        RejectedCase{"no -o at all", {"-i", "IN", "-g", "-d", "-g"}, "", "USAGE"},
        RejectedCase{"no -i at all", {"-o", "OUT", "-g", "-trace"}, "", "USAGE"}));

// Flags differ here from -i and -o, whose repetition is rejected in the table above.
TEST(TavixaCommandLine, RepeatedFlagsAreAccepted) {
    TempDir dir;
    dir.write("IN.asmi", minimalSource);
    const RunResult run = runTavixa({"-i", "IN.asmi", "-o", "OUT.asmo", "-trace", "-trace", "-inst-info",
                                     "-inst-info", "-g", "-g"},
                                    dir.path());
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_TRUE(dir.exists("OUT.asmo"));
}

TEST(TavixaCommandLine, WordAfterDashIIsTheInputPathEvenWhenItLooksLikeAnOption) {
    // -g is the input path here, not the debug option; there is no file "-g".
    TempDir dir;
    // The message quoting -g as the input file shows that the word was taken as the value of -i
    // and not examined as an option.
    const RunResult run = runTavixa({"-i", "-g", "-o", "OUT.asmo"}, dir.path());
    // A parent sees only the low 8 bits of an exit status: 999 - 3 * 256 = 231.
    EXPECT_EQ(run.status, 999 & 0xFF);
    EXPECT_NE(run.out.find("[ASSERT] TAVIXE1001"), std::string::npos) << run.out;
    EXPECT_NE(run.out.find("INPUT FILE NOT FOUND. INPUT FILE = -g"), std::string::npos) << run.out;
    EXPECT_FALSE(dir.exists("OUT.asmo"));
}

TEST(TavixaCommandLine, MissingInputFileEndsWith999) {
    TempDir dir;
    const RunResult run = runTavixa({"-i", "missing.asmi", "-o", "OUT.asmo"}, dir.path());
    EXPECT_EQ(run.signal, 0);
    EXPECT_EQ(run.status, 999 & 0xFF); // a parent sees 231
    // This report is looked for on standard output, unlike the option errors, whose closing
    // message goes to standard error.
    EXPECT_NE(run.out.find("INPUT FILE NOT FOUND. INPUT FILE = missing.asmi"), std::string::npos) << run.out;
    EXPECT_FALSE(dir.exists("OUT.asmo"));
}

TEST(TavixaCommandLine, SuccessPrintsOnlyTheSuccessLine) {
    TempDir dir;
    dir.write("IN.asmi", minimalSource);
    // The output comes before the input here, so the order of the two options is shown to be free
    // as well.
    const RunResult run = runTavixa({"-o", "OUT.asmo", "-i", "IN.asmi"}, dir.path());
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.err, "tavixa: assembly success\n");
    EXPECT_TRUE(dir.exists("OUT.asmo"));
}

// What the preprocessor writes for a source of macro definitions only: no statement at
// all, or comments. It assembles to an empty program.
TEST(TavixaCommandLine, SourceWithoutStatementsGivesAnEmptyObject) {
    for (const char* source : {"", "* macro definitions only\n"}) {
        // A fresh directory for each source keeps the object of the first pass from being taken
        // for that of the second.
        TempDir dir;
        const Assembly a = assemble(dir, "EMPTY", source);
        EXPECT_EQ(a.run.status, 0) << a.run.out << a.run.err;
        EXPECT_EQ(a.run.err, "tavixa: assembly success\n");
        ASSERT_TRUE(a.objectWritten);
        // GoogleTest evaluates the streamed part only when the check fails, so front() is not
        // called on an empty list.
        EXPECT_TRUE(a.asmo.problems.empty()) << a.asmo.problems.front();
        // The assertion has to stop the test here, because the next line dereferences the
        // optional.
        ASSERT_TRUE(a.asmo.programSize.has_value());
        EXPECT_EQ(a.asmo.programSize->size, 0u);
        EXPECT_TRUE(a.asmo.image.empty());
        EXPECT_TRUE(a.asmo.entries.empty());
    }
}

TEST(TavixaCommandLine, TraceChangesNoOutput) {
    TempDir dir;
    dir.write("IN.asmi", minimalSource);
    const RunResult plain = runTavixa({"-i", "IN.asmi", "-o", "OUT.asmo"}, dir.path());
    // Both runs write to the same name, so the first object has to be read before the second run
    // replaces it. Equal paths also rule out differences that come only from file names.
    const std::string plainObject = dir.read("OUT.asmo");
    const RunResult traced = runTavixa({"-i", "IN.asmi", "-o", "OUT.asmo", "-trace"}, dir.path());
    ASSERT_EQ(plain.status, 0);
    EXPECT_EQ(traced.status, 0);
    EXPECT_EQ(traced.out, plain.out);
    EXPECT_EQ(traced.err, plain.err);
    EXPECT_EQ(dir.read("OUT.asmo"), plainObject);
}

TEST(TavixaCommandLine, DebugOptionPrintsThePhasesAndEachTranslation) {
    TempDir dir;
    for (const char* option : {"-d", "--debug"}) {
        const Assembly a = assemble(dir, "DBG", minimalSource, {option});
        ASSERT_EQ(a.run.status, 0) << a.run.err;
        const std::string& out = a.run.out;
        const size_t parsing = out.find("++ start parsing intermediate assembler code (.asmi) ++\n");
        const size_t building = out.find("++ start building section from intermediate assembler code (.asmi)\n");
        const size_t generating =
            out.find("++ start generating TAVIX object code from intermediate assembler source (.asmo) ++\n");
        // These checks must end the test before the order is compared: npos is the largest size_t,
        // so a missing later phase would pass as coming last.
        ASSERT_NE(parsing, std::string::npos) << out;
        ASSERT_NE(building, std::string::npos) << out;
        ASSERT_NE(generating, std::string::npos) << out;
        EXPECT_LT(parsing, building);
        EXPECT_LT(building, generating);
        // The unnamed BR is shown with PGM while sections are built, but with an empty name when
        // it is translated, as the last check of the loop expects.
        EXPECT_NE(out.find("+ building section .asmi source line: 2 (PGM: BR)\n"), std::string::npos) << out;
        EXPECT_NE(out.find("+ translate .asmi source line: 1 (PGM: CSECT,0)\n"), std::string::npos) << out;
        // The code follows from BR 14: operation code 07, then mask F and register E.
        EXPECT_NE(out.find("+ translate .asmi source line: 2 (: BR,0)\n => [0x07fe]\n"), std::string::npos) << out;
    }
}

} // namespace
} // namespace tavix::test
