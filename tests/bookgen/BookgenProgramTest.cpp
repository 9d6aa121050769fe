// bookgen as a program: each case runs it in a fresh directory with the
// built tavixpp first along PATH and a macro library of its own.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "support/ProgramRunner.h"
#include "support/TempDir.h"

namespace {

namespace fs = std::filesystem;
using tavix::test::builtProgram;
using tavix::test::RunOptions;
using tavix::test::RunResult;
using tavix::test::runProgram;
using tavix::test::TempDir;

const std::string kRecordMacro = "         MACRO\n"
                                 "         MYREC\n"
                                 "MYREC    DSECT\n"
                                 "NAME     DS    CL8\n"
                                 "COUNT    DS    F\n"
                                 "         MEND\n";

const std::string kNoDsectMacro = "         MACRO\n"
                                  "         NODSECT\n"
                                  "FIELD    DS    CL8\n"
                                  "         MEND\n";

const std::string kRecordSource = "MYREC    DSECT\n"
                                  "NAME     DS    CL8\n"
                                  "COUNT    DS    F\n";

const std::string kRecordCopybook = "       01 MYREC." + std::string(56, ' ') + "\n"
                                    "         02 NAME PIC X(0008).\n"
                                    "         02 COUNT PIC 1(0032) USAGE BIT.\n";

const std::string kUsage = "bookgen: Assembler To Cobol Copybook Generator v3 r4\n"
                           "Usage: bookgen <input_file> [options]\n"
                           "  <input_files>\tSource file containing IBM ASSEMBLER MACRO\n"
                           "Options:\n"
                           "  --version\tDisplay version info\n"
                           "  -o\tSpecify the output filename\n"
                           "  -p\tDisplay converted output\n"
                           "  -i\tPreprocessed Assembler input file\n";

const std::string kVersion = "# Corvanix Assembler To Cobol Copybook Generator v3 r4\n";

// A work directory holding lib/ (the macro library) and run/ (the current
// directory of bookgen).
class BookgenRun {
public:
    BookgenRun()
    {
        dir_.write("lib/MYREC", kRecordMacro);
        dir_.write("lib/NODSECT", kNoDsectMacro);
        fs::create_directories(dir_.path() / "run");
    }

    fs::path runDir() const { return dir_.path() / "run"; }
    fs::path write(const std::string& name, const std::string& text) const { return dir_.write("run/" + name, text); }
    std::string read(const std::string& name) const { return dir_.read("run/" + name); }
    bool exists(const std::string& name) const { return dir_.exists("run/" + name); }

    std::vector<std::string> files() const
    {
        std::vector<std::string> names;
        for (const auto& entry : fs::directory_iterator(runDir()))
            names.push_back(entry.path().filename().string());
        std::sort(names.begin(), names.end());
        return names;
    }

    RunResult run(const std::vector<std::string>& args, bool installed = true, bool withPreprocessor = true) const
    {
        RunOptions options;
        options.workDir = runDir();
        options.env["TAVIX_MACLIB"] = (dir_.path() / "lib").string();
        if (installed)
            options.env["TAVIX_HOME"] = dir_.path().string();
        else
            options.env["TAVIX_HOME"] = std::nullopt;
        const std::string binDir = fs::path(builtProgram("tavixpp")).parent_path().string();
        options.env["PATH"] = withPreprocessor ? binDir + ":/usr/bin:/bin" : (dir_.path() / "lib").string();
        return runProgram(builtProgram("bookgen"), args, options);
    }

private:
    TempDir dir_;
};

std::vector<std::string> repeated(const std::string& word, int count)
{
    return std::vector<std::string>(static_cast<size_t>(count), word);
}

struct CommandCase {
    const char* name;
    std::vector<std::string> args;
    int status;
    std::string out;
    std::string err;
};

void PrintTo(const CommandCase& c, std::ostream* os)
{
    *os << c.name;
}

std::vector<std::string> manyOutputs()
{
    std::vector<std::string> args = {"MYREC"};
    for (int i = 0; i <= 100; ++i) {
        args.push_back("-o");
        args.push_back("out" + std::to_string(i));
    }
    return args;
}

const CommandCase kCommands[] = {
    {"NoWords", {}, 255, kUsage, ""},
    {"OnlyFlags", {"-p", "-i"}, 255, kUsage, ""},
    {"TrailingOutputOption", {"MYREC", "-o"}, 255, kUsage, ""},
    {"VersionFirst", {"--version", "MYREC"}, 0, kVersion, ""},
    {"VersionLast", {"MYREC", "--version"}, 0, kVersion, ""},
    {"TooManyInputs", repeated("MYREC", 101), 8, "", "[BOOKGEN:ERROR] The maximum number of input files is 100\n"},
    {"TooManyOutputs", manyOutputs(), 8, "", "[BOOKGEN:ERROR] The maximum number of output files is 100\n"},
};

class BookgenCommandLine : public ::testing::TestWithParam<CommandCase> {};

TEST_P(BookgenCommandLine, StatusAndTexts)
{
    BookgenRun bookgen;
    const RunResult run = bookgen.run(GetParam().args);
    EXPECT_EQ(run.status, GetParam().status);
    EXPECT_EQ(run.out, GetParam().out);
    EXPECT_EQ(run.err, GetParam().err);
    EXPECT_TRUE(bookgen.files().empty());
}

INSTANTIATE_TEST_SUITE_P(Words, BookgenCommandLine, ::testing::ValuesIn(kCommands),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(BookgenEnvironment, MacroNamesNeedTavixHome)
{
    BookgenRun bookgen;
    const RunResult run = bookgen.run({"MYREC"}, false);
    EXPECT_EQ(run.status, 8);
    EXPECT_EQ(run.err, "[BOOKGEN:ERROR] Tavix not installed\n");
    EXPECT_TRUE(bookgen.files().empty());
}

// Names that no one-line source can call, or that name paths, are refused
// before any file is written.
class BookgenMacroName : public ::testing::TestWithParam<std::string> {};

TEST_P(BookgenMacroName, IsRefusedBeforeAnyFile)
{
    BookgenRun bookgen;
    const RunResult run = bookgen.run({GetParam()});
    EXPECT_EQ(run.status, 8);
    EXPECT_EQ(run.err, "[BOOKGEN:ERROR] Invalid Macro Name\n");
    EXPECT_EQ(run.out, "input filename = " + GetParam() + "\n");
    EXPECT_TRUE(bookgen.files().empty());
    EXPECT_FALSE(fs::exists(bookgen.runDir().parent_path() / "lib" / "x.asm"));
}

INSTANTIATE_TEST_SUITE_P(Names, BookgenMacroName,
                         ::testing::Values("MY.REC", "../lib/x", "/tmp/x", "MY REC", "MYREC\n", "1REC", "-x", "",
                                           std::string(64, 'A'), "MY*REC"));

// A file of the run's temporary names that is already there is the user's:
// it is neither overwritten nor removed.
class BookgenExistingFile : public ::testing::TestWithParam<std::string> {};

TEST_P(BookgenExistingFile, IsLeftAlone)
{
    BookgenRun bookgen;
    bookgen.write(GetParam(), "users own text\n");
    const RunResult run = bookgen.run({"MYREC"});
    EXPECT_EQ(run.status, 8);
    EXPECT_EQ(run.err.rfind("[BOOKGEN:ERROR] ", 0), 0u) << run.err;
    EXPECT_NE(run.err.find(GetParam()), std::string::npos) << run.err;
    EXPECT_EQ(bookgen.read(GetParam()), "users own text\n");
    EXPECT_EQ(bookgen.files(), std::vector<std::string>{GetParam()});
}

INSTANTIATE_TEST_SUITE_P(Names, BookgenExistingFile, ::testing::Values("MYREC.asm", "MYREC.asmi"),
                         [](const auto& info) { return info.param == "MYREC.asm" ? "Source" : "Expansion"; });

TEST(BookgenConversion, MacroExpandsIntoCopybookAndTemporariesGo)
{
    BookgenRun bookgen;
    const RunResult run = bookgen.run({"-p", "MYREC"});
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.out, "input filename = MYREC\n" + kRecordCopybook + "output filename = MYREC.cpy\n");
    EXPECT_EQ(bookgen.read("MYREC.cpy"), kRecordCopybook);
    EXPECT_EQ(bookgen.files(), std::vector<std::string>{"MYREC.cpy"});
}

TEST(BookgenConversion, OutputNamesGoToTheFirstInputs)
{
    BookgenRun bookgen;
    bookgen.write("first.asmi", kRecordSource);
    bookgen.write("second.asmi", kRecordSource);
    const RunResult run = bookgen.run({"-i", "first.asmi", "-o", "named.cpy", "second.asmi"}, false);
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(bookgen.read("named.cpy"), kRecordCopybook);
    EXPECT_EQ(bookgen.read("second.cpy"), kRecordCopybook);
    EXPECT_EQ(bookgen.files(), (std::vector<std::string>{"first.asmi", "named.cpy", "second.asmi", "second.cpy"}));
}

// With -i the copybook goes beside the input; only a "." of the file's own
// name is cut.
struct PathCase {
    const char* input;
    const char* copybook;
};

void PrintTo(const PathCase& c, std::ostream* os)
{
    *os << c.input;
}

class BookgenCopybookPath : public ::testing::TestWithParam<PathCase> {};

TEST_P(BookgenCopybookPath, IsBesideTheInput)
{
    BookgenRun bookgen;
    bookgen.write(GetParam().input, kRecordSource);
    const RunResult run = bookgen.run({"-i", GetParam().input}, false);
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(bookgen.read(GetParam().copybook), kRecordCopybook);
    EXPECT_NE(run.out.find(std::string("output filename = ") + GetParam().copybook + "\n"), std::string::npos);
    EXPECT_TRUE(bookgen.exists(GetParam().input));
}

INSTANTIATE_TEST_SUITE_P(Paths, BookgenCopybookPath,
                         ::testing::Values(PathCase{"dir.d/x", "dir.d/x.cpy"}, PathCase{"dir.d/x.asmi", "dir.d/x.cpy"},
                                           PathCase{"x.y.asmi", "x.y.cpy"}, PathCase{"plain", "plain.cpy"}));

TEST(BookgenFailure, PreprocessorFailureKeepsTheSource)
{
    BookgenRun bookgen;
    const RunResult run = bookgen.run({"NOSUCHMAC"});
    EXPECT_EQ(run.status, 8);
    EXPECT_NE(run.err.find("[BOOKGEN:ERROR] Preprocessed fail!\n"), std::string::npos) << run.err;
    EXPECT_EQ(bookgen.read("NOSUCHMAC.asm"), "   NOSUCHMAC\n");
    EXPECT_EQ(bookgen.files(), std::vector<std::string>{"NOSUCHMAC.asm"});
}

TEST(BookgenFailure, PreprocessorMissingFromPath)
{
    BookgenRun bookgen;
    const RunResult run = bookgen.run({"MYREC"}, true, false);
    EXPECT_EQ(run.status, 8);
    EXPECT_EQ(run.err, "[BOOKGEN:ERROR] Preprocessed fail!\n");
    EXPECT_EQ(bookgen.files(), std::vector<std::string>{"MYREC.asm"});
}

TEST(BookgenFailure, MissingPreprocessedInput)
{
    BookgenRun bookgen;
    const RunResult run = bookgen.run({"-i", "absent.asmi"}, false);
    EXPECT_EQ(run.status, 3);
    EXPECT_EQ(run.err, "[BOOKGEN:ERROR] Error opening input file: absent.asmi\n");
}

TEST(BookgenFailure, UnparsableInputIsKept)
{
    BookgenRun bookgen;
    bookgen.write("bad.asmi", "X        DS    (\n");
    const RunResult run = bookgen.run({"-i", "bad.asmi"}, false);
    EXPECT_EQ(run.status, 1);
    EXPECT_NE(run.err.find("[BOOKGEN:ERROR] input bad.asmi was not preprocessed assembler file\n"), std::string::npos)
        << run.err;
    EXPECT_TRUE(bookgen.exists("bad.asmi"));
}

TEST(BookgenFailure, NoDsectEndsTheRunAfterEarlierCopybooks)
{
    BookgenRun bookgen;
    const RunResult run = bookgen.run({"MYREC", "NODSECT"});
    EXPECT_EQ(run.status, 255);
    EXPECT_NE(run.err.find("[BOOKGEN:ERROR] "), std::string::npos) << run.err;
    EXPECT_EQ(bookgen.read("MYREC.cpy"), kRecordCopybook);
    EXPECT_EQ(bookgen.files(), std::vector<std::string>{"MYREC.cpy"});
}

} // namespace
