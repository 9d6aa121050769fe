// bookgen as a program: each case runs it in a fresh directory with the
// built tavixpp first along PATH and a macro library of its own.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <thread>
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

    RunResult run(const std::vector<std::string>& args, bool installed = true) const
    {
        const std::string binDir = fs::path(builtProgram("tavixpp")).parent_path().string();
        return runProgram(builtProgram("bookgen"), args, options(installed, binDir));
    }

    // Runs bookgen with `tavixpp` (when given: its text and permissions) alone in a
    // folder first along PATH.
    RunResult runWithPreprocessor(const std::vector<std::string>& args, const std::optional<std::string>& text,
                                  fs::perms permissions) const
    {
        const fs::path folder = dir_.path() / "fake";
        fs::create_directories(folder);
        if (text) {
            fs::permissions(dir_.write("fake/tavixpp", *text), permissions);
        }
        return runProgram(builtProgram("bookgen"), args, options(true, folder.string()));
    }

    // Starts bookgen on `macro` with a tavixpp that writes its process id to
    // tavixpp.pid and sleeps; returns bookgen's process id once that tavixpp runs.
    pid_t startWithSlowPreprocessor(const std::string& macro) const
    {
        const fs::path fake = dir_.write("fake/tavixpp", "#!/bin/sh\necho $$ > " + pidFile().string() +
                                                             ".part && mv " + pidFile().string() + ".part " +
                                                             pidFile().string() + "\nexec sleep 30\n");
        fs::permissions(fake, fs::perms::owner_all);
        const RunOptions slow = options(true, fake.parent_path().string());
        const pid_t pid = ::fork();
        if (pid == 0) {
            for (const int signal : {SIGTERM, SIGINT, SIGHUP})
                std::signal(signal, SIG_DFL);
            const int null = ::open("/dev/null", O_RDWR);
            execChild(builtProgram("bookgen"), {macro}, slow, null, null, null);
        }
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while (!fs::exists(pidFile()) && std::chrono::steady_clock::now() < deadline)
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        return pid;
    }

    // The process id the slow tavixpp wrote; 0 when it never ran.
    pid_t preprocessorPid() const
    {
        std::ifstream in(pidFile());
        pid_t pid = 0;
        in >> pid;
        return pid;
    }

private:
    RunOptions options(bool installed, const std::string& preprocessorDir) const
    {
        RunOptions options;
        options.workDir = runDir();
        options.env["TAVIX_MACLIB"] = (dir_.path() / "lib").string();
        if (installed)
            options.env["TAVIX_HOME"] = dir_.path().string();
        else
            options.env["TAVIX_HOME"] = std::nullopt;
        options.env["PATH"] = preprocessorDir + ":/usr/bin:/bin";
        return options;
    }

    fs::path pidFile() const { return dir_.path() / "tavixpp.pid"; }

public:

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
    EXPECT_EQ(run.err, "[TAVIXPP: SUCC(0)] MYREC.asm\n") << "the preprocessor's last line only";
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
    EXPECT_EQ(run.err, "");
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

// A library member of the name that is no macro definition is named, with why.
TEST(BookgenFailure, MemberWithoutMacroIsNamed)
{
    BookgenRun bookgen;
    bookgen.write("../lib/PLAIN.mac", kRecordSource);
    const fs::path member = bookgen.runDir().parent_path() / "lib" / "PLAIN.mac";
    const RunResult run = bookgen.run({"PLAIN"});
    EXPECT_EQ(run.status, 8);
    EXPECT_NE(run.err.find("PLAIN is not a supported instruction, and library member " + member.string() +
                           " does not begin with MACRO, so it defines no macro\n"),
              std::string::npos)
        << run.err;
    EXPECT_NE(run.err.find("[BOOKGEN:ERROR] Preprocessed fail!\n"), std::string::npos) << run.err;
}

// Whether process `pid` runs (a zombie does not).
bool running(pid_t pid)
{
    std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
    std::string text;
    std::getline(stat, text);
    const std::size_t end = text.rfind(')');
    return end != std::string::npos && end + 2 < text.size() && text[end + 2] != 'Z';
}

bool endsWithin(pid_t pid, int seconds)
{
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
    while (running(pid) && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    return !running(pid);
}

// A run stopped by SIGTERM, SIGINT or SIGHUP while tavixpp works stops tavixpp
// first and removes its scratch files; the next run goes through.
TEST(BookgenStopped, BySignalLeavesNoScratchFile)
{
    for (const int signal : {SIGTERM, SIGINT, SIGHUP}) {
        SCOPED_TRACE(strsignal(signal));
        BookgenRun bookgen;
        const pid_t pid = bookgen.startWithSlowPreprocessor("MYREC");
        const pid_t preprocessor = bookgen.preprocessorPid();
        ASSERT_GT(preprocessor, 0);
        EXPECT_TRUE(bookgen.exists("MYREC.asm") && bookgen.exists("MYREC.asmi"));
        ::kill(pid, signal);
        int status = 0;
        ASSERT_EQ(::waitpid(pid, &status, 0), pid);
        EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == signal) << status;
        EXPECT_FALSE(running(preprocessor));
        EXPECT_TRUE(bookgen.files().empty());
        const RunResult next = bookgen.run({"MYREC"});
        EXPECT_EQ(next.status, 0) << next.err;
        EXPECT_EQ(bookgen.files(), std::vector<std::string>{"MYREC.cpy"});
    }
}

// A run killed outright leaves its scratch files, marked as its own: tavixpp
// is stopped, and the next run removes them and goes through.
TEST(BookgenStopped, ByKillLeavesWhatTheNextRunRemoves)
{
    BookgenRun bookgen;
    const pid_t pid = bookgen.startWithSlowPreprocessor("MYREC");
    const pid_t preprocessor = bookgen.preprocessorPid();
    ASSERT_GT(preprocessor, 0);
    ::kill(pid, SIGKILL);
    int status = 0;
    ASSERT_EQ(::waitpid(pid, &status, 0), pid);
    EXPECT_TRUE(endsWithin(preprocessor, 20));
    EXPECT_TRUE(bookgen.exists("MYREC.asm"));
    EXPECT_TRUE(bookgen.exists("MYREC.asmi"));
    const RunResult next = bookgen.run({"MYREC"});
    EXPECT_EQ(next.status, 0) << next.err;
    EXPECT_EQ(bookgen.files(), std::vector<std::string>{"MYREC.cpy"});
}

// A file of the user's stays one even beside a dead run's mark of another file.
TEST(BookgenStopped, UsersFileBesideADeadRunsMarkIsLeftAlone)
{
    BookgenRun bookgen;
    const pid_t pid = bookgen.startWithSlowPreprocessor("MYREC");
    ASSERT_GT(bookgen.preprocessorPid(), 0);
    ::kill(pid, SIGKILL);
    ::waitpid(pid, nullptr, 0);
    fs::remove(bookgen.runDir() / "MYREC.asm");
    bookgen.write("MYREC.asm", "users own text\n");
    const RunResult next = bookgen.run({"MYREC"});
    EXPECT_EQ(next.status, 8);
    EXPECT_NE(next.err.find("[BOOKGEN:ERROR] File already exists: MYREC.asm"), std::string::npos) << next.err;
    EXPECT_EQ(bookgen.read("MYREC.asm"), "users own text\n");
}

// What a failed run keeps is the user's: the next run stops at it.
TEST(BookgenFailure, KeptSourceStopsTheNextRun)
{
    BookgenRun bookgen;
    ASSERT_EQ(bookgen.run({"NOSUCHMAC"}).status, 8);
    const RunResult next = bookgen.run({"NOSUCHMAC"});
    EXPECT_EQ(next.status, 8);
    EXPECT_NE(next.err.find("[BOOKGEN:ERROR] File already exists: NOSUCHMAC.asm"), std::string::npos) << next.err;
    EXPECT_EQ(bookgen.files(), std::vector<std::string>{"NOSUCHMAC.asm"});
}

// A tavixpp that cannot be run is named with the cause; one that runs and fails is
// "Preprocessed fail!". Either way the one-line source stays, the user's.
struct PreprocessorCase {
    const char* name;
    std::optional<std::string> text; // none: no tavixpp along PATH
    fs::perms permissions;
    std::string err;
};

void PrintTo(const PreprocessorCase& c, std::ostream* os)
{
    *os << c.name;
}

const PreprocessorCase kPreprocessorCases[] = {
    {"MissingFromPath", std::nullopt, fs::perms::none,
     "[BOOKGEN:ERROR] cannot run tavixpp (searched along PATH): No such file or directory\n"},
    {"NotExecutable", "#!/bin/sh\nexit 0\n", fs::perms::owner_read | fs::perms::owner_write,
     "[BOOKGEN:ERROR] cannot run tavixpp (searched along PATH): Permission denied\n"},
    {"EndsWithAFailure", "#!/bin/sh\nexit 3\n", fs::perms::owner_all, "[BOOKGEN:ERROR] Preprocessed fail!\n"},
    {"EndsByASignal", "#!/bin/sh\nkill -KILL $$\n", fs::perms::owner_all, "[BOOKGEN:ERROR] Preprocessed fail!\n"},
};

class BookgenPreprocessor : public ::testing::TestWithParam<PreprocessorCase> {};

TEST_P(BookgenPreprocessor, FailureIsToldAndKeepsTheSource)
{
    BookgenRun bookgen;
    const RunResult run = bookgen.runWithPreprocessor({"MYREC"}, GetParam().text, GetParam().permissions);
    EXPECT_EQ(run.status, 8);
    EXPECT_EQ(run.err, GetParam().err);
    EXPECT_EQ(bookgen.read("MYREC.asm"), "   MYREC\n");
    EXPECT_EQ(bookgen.files(), std::vector<std::string>{"MYREC.asm"});
}

INSTANTIATE_TEST_SUITE_P(Cases, BookgenPreprocessor, ::testing::ValuesIn(kPreprocessorCases),
                         [](const auto& info) { return std::string(info.param.name); });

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
