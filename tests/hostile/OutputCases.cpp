// Outputs that must not destroy what they point at: tavixds unload and bookgen -o onto
// a pipe, a device, a link, the catalog or a data set's own file, or onto the input; a
// batch step whose writes pass the file-size limit, and a DD that names a directory.
// Standard output named as an output file is written as the shell opened it; nothing but
// the host layer writes under the data-set root; long names and leftovers of killed runs.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <fstream>
#include <future>
#include <memory>

#include "HostileInput.h"
#include "LeftFiles.h"
#include "support/ProgramRunner.h"
#include "support/TempDir.h"

namespace tavix::test {
namespace {

namespace fs = std::filesystem;
using Env = std::map<std::string, std::optional<std::string>>;

const std::string kRecords = "RECORD 1\nRECORD 2\n";
const std::string kUnloaded = "RECORD 1  \nRECORD 2  \n";
const Env kRootEnv = {{"TAVIX_DSROOT", "{dir}/root"}};

RunResult runIn(const fs::path& dir, const std::string& tool, const std::vector<std::string>& args,
                const Env& env = {})
{
    RunOptions options;
    options.workDir = dir;
    options.env = env;
    return runProgram(builtProgram(tool), args, options);
}

RunResult tavixds(const fs::path& dir, const std::vector<std::string>& args)
{
    return runIn(dir, "tavixds", args, {{"TAVIX_DSROOT", (dir / "root").string()}});
}

// MY.PS (FB, LRECL 10) holding two records under {dir}/root.
void defineDataSet(const fs::path& dir)
{
    std::ofstream(dir / "cards.txt") << kRecords;
    for (const std::vector<std::string>& args :
         {std::vector<std::string>{"define", "MY.PS", "--ps", "--recfm", "FB", "--lrecl", "10"},
          std::vector<std::string>{"load", "MY.PS", "cards.txt"}}) {
        const RunResult run = tavixds(dir, args);
        ASSERT_EQ(run.status, 0) << run.out << run.err;
    }
}

// MY.PS still holds its records and the catalog still answers.
void dataSetIntact(const fs::path& dir)
{
    const RunResult run = tavixds(dir, {"unload", "MY.PS", "check.txt"});
    EXPECT_EQ(run.status, 0) << run.out << run.err;
    EXPECT_EQ(readFile(dir / "check.txt"), kUnloaded);
}

// A FIFO in the directory and a reader that takes what is written to it; the check
// finds `expected` read and the FIFO still there.
HostileCase ontoFifo(HostileCase c, const std::string& fifo, const std::string& expected,
                     const std::function<void(const fs::path&)>& setUp)
{
    auto read = std::make_shared<std::future<std::string>>();
    c.setUp = [=](const fs::path& dir) {
        setUp(dir);
        ASSERT_EQ(::mkfifo((dir / fifo).c_str(), 0600), 0);
        *read = std::async(std::launch::async, [path = dir / fifo] { return readFile(path); });
    };
    c.check = [=](const fs::path& dir) {
        // A reader still waiting for a writer is let go.
        const int fd = ::open((dir / fifo).c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
        if (fd >= 0) ::close(fd);
        EXPECT_EQ(read->get(), expected);
        EXPECT_TRUE(fs::is_fifo(dir / fifo));
    };
    return c;
}

const std::string kDsect = "MYREC       DSECT\n"
                           "NAME        DS        CL8\n";
const std::string kCopybook = "       01 MYREC." + std::string(56, ' ') + "\n"
                              "         02 NAME PIC X(0008).\n";

const std::string kClose = "         CLOSE (OUTDCB)\n";

// A batch program writing `count` records of 80 bytes to DD SYSUT2, then `afterPuts`;
// an OPEN that fails with register 15 = 8 returns 0, any other outcome of OPEN abends.
std::string writingProgram(const std::string& name, int count, const std::string& afterPuts = kClose)
{
    return name + "    CSECT\n"
                  "         SAVE  (14,12)\n"
                  "         LR    12,15\n"
                  "         USING " + name + ",12\n"
                  "         OPEN  (OUTDCB,(OUTPUT))\n"
                  "         C     15,=F'8'\n"
                  "         BE    REFUSED\n"
                  "         LTR   15,15\n"
                  "         BZ    OPENED\n"
                  "         ABEND 1\n"
                  "OPENED   L     11,COUNT\n"
                  "AGAIN    PUT   OUTDCB,REC\n"
                  "         BCT   11,AGAIN\n" + afterPuts +
                  "REFUSED  RETURN (14,12),RC=0\n"
                  "COUNT    DC    F'" + std::to_string(count) + "'\n"
                  "REC      DC    CL80'A RECORD OF THE STEP'\n"
                  "OUTDCB   DCB   DDNAME=SYSUT2,DSORG=PS,MACRF=(PM),RECFM=FB,LRECL=80\n"
                  "         END\n";
}

// vm_runner on <name>.asm, compiled by tavix with the sample macro library, with DD
// SYSUT2 as given; `wrapper` runs vm_runner.
HostileCase step(std::string caseName, const std::string& program, int count, const std::string& sysut2,
                 int status, std::string message, std::vector<std::string> wrapper = {})
{
    HostileCase c{.name = std::move(caseName), .tool = "vm_runner", .wrapper = std::move(wrapper),
                  .args = {program}, .files = {{program + ".asm", writingProgram(program, count)}},
                  .status = status, .message = std::move(message)};
    c.env = {{"STEPLIB", "{dir}"}, {"TAVIX_LOG", std::nullopt}, {"TAVIX_HOME", std::nullopt},
             {"DD_SYSUT2", sysut2}, {"TAVIX_DSROOT", "{dir}/root"}};
    c.setUp = [program](const fs::path& dir) {
        const RunResult compiled =
            runIn(dir, "tavix", {program + ".asm"},
                  {{"TAVIX_HOME", std::string(TAVIX_BUILD_DIR)},
                   {"TAVIX_MACLIB", std::string(TAVIX_SOURCE_DIR) + "/samples/maclib"}});
        ASSERT_EQ(compiled.status, 0) << compiled.out << compiled.err;
        std::ofstream(dir / "old.txt") << "OLD\n";
        fs::create_directory(dir / "d");
    };
    return c;
}

// The step's output keeps its old contents and no temporary is left beside it.
void keptOldContents(const fs::path& dir)
{
    EXPECT_EQ(readFile(dir / "old.txt"), "OLD\n");
    for (const std::string& name : namesIn(dir)) EXPECT_NE(name.rfind(".old.txt", 0), 0u) << name;
}

const std::vector<std::string> kFileSizeLimit = {"/usr/bin/prlimit", "--fsize=4096"};

// Runs the tool with `redirection` applied by the shell.
std::vector<std::string> shellRedirect(const std::string& redirection)
{
    return {"/bin/sh", "-c", "\"$0\" \"$@\" " + redirection};
}

// A step writing its report to SYSOUT=* onto the standard output `redirection` gives,
// then `afterPuts`.
HostileCase sysoutStep(std::string caseName, const std::string& program, const std::string& redirection,
                       const std::string& afterPuts, std::string message)
{
    HostileCase c = step(std::move(caseName), program, 3, "SYSOUT=*", 255, std::move(message),
                         shellRedirect(redirection));
    c.files[program + ".asm"] = writingProgram(program, 3, afterPuts);
    return c;
}

// Runs the tool with its standard output appended to "log" (which holds kEarlier).
const std::vector<std::string> kAppendToLog = shellRedirect(">> log");
const std::string kEarlier = "EARLIER\n";

// The log keeps its earlier line and `expected` follows it, `times` times.
std::function<void(const fs::path&)> appendedToLog(const std::string& expected, std::size_t times = 1)
{
    return [=](const fs::path& dir) {
        const std::string log = readFile(dir / "log");
        EXPECT_EQ(log.rfind(kEarlier, 0), 0u) << log;
        std::size_t found = 0;
        for (std::size_t at = log.find(expected); at != std::string::npos; at = log.find(expected, at + 1)) ++found;
        EXPECT_EQ(found, times) << log;
    };
}

// A step whose DD names a path under the data-set root, where MY.PS is defined.
HostileCase stepUnderTheRoot(std::string caseName, const std::string& program, const std::string& sysut2)
{
    HostileCase c = step(std::move(caseName), program, 1, sysut2, 0, "it lies under the data-set root");
    c.setUp = [compile = c.setUp](const fs::path& dir) {
        compile(dir);
        defineDataSet(dir);
    };
    c.check = dataSetIntact;
    return c;
}

const std::string kPreprocessorSource = "P        CSECT\n"
                                        "         BR    14\n"
                                        "         END\n";
std::vector<HostileCase> outputCases()
{
    return {
        // tavixds unload never replaces what is not its own regular file.
        ontoFifo({.name = "UnloadOntoAFifoWritesThePipe", .tool = "tavixds", .args = {"unload", "MY.PS", "pipe"},
                  .status = 0, .env = kRootEnv},
                 "pipe", kUnloaded, defineDataSet),
        {.name = "UnloadOntoAFullDeviceKeepsTheDevice", .tool = "tavixds", .args = {"unload", "MY.PS", "/dev/full"},
         .message = "tavixds: cannot write /dev/full: No space left on device", .env = kRootEnv,
         .setUp = defineDataSet, .check = [](const fs::path&) { EXPECT_TRUE(fs::is_character_file("/dev/full")); }},
        {.name = "UnloadThroughALinkWritesItsFile", .tool = "tavixds", .args = {"unload", "MY.PS", "link.txt"},
         .files = {{"real.txt", "OLD\n"}}, .status = 0, .env = kRootEnv,
         .setUp =
             [](const fs::path& dir) {
                 defineDataSet(dir);
                 fs::create_symlink("real.txt", dir / "link.txt");
             },
         .check =
             [](const fs::path& dir) {
                 EXPECT_TRUE(fs::is_symlink(dir / "link.txt"));
                 EXPECT_EQ(readFile(dir / "real.txt"), kUnloaded);
             }},
        {.name = "UnloadOntoADirectoryIsRefused", .tool = "tavixds", .args = {"unload", "MY.PS", "d"},
         .message = "tavixds: cannot write d: it is a directory", .env = kRootEnv,
         .setUp =
             [](const fs::path& dir) {
                 defineDataSet(dir);
                 fs::create_directory(dir / "d");
             },
         .check = [](const fs::path& dir) { EXPECT_TRUE(fs::is_empty(dir / "d")); }},
        // Nothing but the host layer writes under the data-set root.
        {.name = "UnloadOntoTheCatalogIsRefused", .tool = "tavixds",
         .args = {"unload", "MY.PS", "{dir}/root/catalog.db"},
         .message = "/root/catalog.db: it lies under the data-set root",
         .env = kRootEnv, .setUp = defineDataSet, .check = dataSetIntact},
        {.name = "UnloadThroughALinkToTheCatalogIsRefused", .tool = "tavixds", .args = {"unload", "MY.PS", "cat"},
         .message = "tavixds: cannot write cat: it lies under the data-set root", .env = kRootEnv,
         .setUp =
             [](const fs::path& dir) {
                 defineDataSet(dir);
                 fs::create_symlink(dir / "root" / "catalog.db", dir / "cat");
             },
         .check = dataSetIntact},
        {.name = "UnloadOntoTheDataSetsOwnFileIsRefused", .tool = "tavixds",
         .args = {"unload", "MY.PS", "root/volumes/TAVIX1/MY.PS"}, .message = "lies under the data-set root",
         .env = kRootEnv, .setUp = defineDataSet, .check = dataSetIntact},
        // Deleting a data set takes the temporaries that killed writers left.
        {.name = "DeleteRemovesLeftoverTemporaries", .tool = "tavixds", .args = {"delete", "MY.PS"}, .status = 0,
         .env = kRootEnv,
         .setUp =
             [](const fs::path& dir) {
                 defineDataSet(dir);
                 killedStepsTemporary(DataSetStep("PSHOLD"), "DSN=MY.PS,DISP=OLD", dir / "root/volumes/TAVIX1",
                                      {{"TAVIX_DSROOT", (dir / "root").string()}});
             },
         .check = [](const fs::path& dir) { EXPECT_TRUE(namesIn(dir / "root/volumes/TAVIX1").empty()); }},

        // bookgen never writes its copybook over its input, a device or a link.
        {.name = "BookgenOutputIsItsInput", .tool = "bookgen", .args = {"-i", "X.asmi", "-o", "X.asmi"},
         .files = {{"X.asmi", kDsect}}, .message = "bookgen: output file X.asmi is the input file X.asmi: not overwritten",
         .check = [](const fs::path& dir) { EXPECT_EQ(readFile(dir / "X.asmi"), kDsect); }},
        {.name = "BookgenCopybookNamedAsItsInput", .tool = "bookgen", .args = {"-i", "X.cpy"},
         .files = {{"X.cpy", kDsect}}, .message = "is the input file X.cpy",
         .check = [](const fs::path& dir) { EXPECT_EQ(readFile(dir / "X.cpy"), kDsect); }},
        {.name = "BookgenOutputThroughALinkWritesItsFile", .tool = "bookgen", .args = {"-i", "X.asmi", "-o", "L.cpy"},
         .files = {{"X.asmi", kDsect}, {"real.cpy", "OLD\n"}}, .status = 0, .message = "output filename = L.cpy",
         .setUp = [](const fs::path& dir) { fs::create_symlink("real.cpy", dir / "L.cpy"); },
         .check =
             [](const fs::path& dir) {
                 EXPECT_TRUE(fs::is_symlink(dir / "L.cpy"));
                 EXPECT_EQ(readFile(dir / "real.cpy"), kCopybook);
             }},
        {.name = "BookgenOutputOntoADeviceKeepsTheDevice", .tool = "bookgen",
         .args = {"-i", "X.asmi", "-o", "/dev/null"}, .files = {{"X.asmi", kDsect}}, .status = 0,
         .message = "output filename = /dev/null",
         .check = [](const fs::path&) { EXPECT_TRUE(fs::is_character_file("/dev/null")); }},
        ontoFifo({.name = "BookgenOutputOntoAFifoWritesThePipe", .tool = "bookgen",
                  .args = {"-i", "X.asmi", "-o", "pipe"}, .files = {{"X.asmi", kDsect}}, .status = 0},
                 "pipe", kCopybook, [](const fs::path&) {}),

        // A host output is locked in the data-set root's locks/: a root that cannot be
        // made fails the OPEN, naming the cause.
        [] {
            HostileCase c = step("HostOutputWithoutALockFolderNamesTheCause", "NOLOCK", 1, "{dir}/new.txt", 0,
                                 "new.txt: no lock folder: data-set root");
            c.env["TAVIX_DSROOT"] = "{dir}/old.txt/root";
            c.check = [](const fs::path& dir) { EXPECT_FALSE(fs::exists(dir / "new.txt")); };
            return c;
        }(),
        // A step whose writes pass the file-size limit ends with the cause and keeps the
        // data set's old contents: records still in the buffer fail at CLOSE, a large
        // output already at PUT.
        [] {
            HostileCase c = step("StepOverTheFileSizeLimitAtClose", "OUTS", 200, "{dir}/old.txt", 255,
                                 "old.txt: File too large", kFileSizeLimit);
            c.check = keptOldContents;
            return c;
        }(),
        [] {
            HostileCase c = step("StepOverTheFileSizeLimitAtPut", "OUTL", 20000, "{dir}/old.txt", 255,
                                 "old.txt: File too large", kFileSizeLimit);
            c.check = keptOldContents;
            return c;
        }(),
        // A DD that names a directory fails its OPEN (register 15 = 8), naming the path.
        [] {
            HostileCase c = step("StepOutputDdNamesADirectory", "OUTD", 1, "{dir}/d", 0, "/d: it is a directory");
            c.check = [](const fs::path& dir) { EXPECT_TRUE(fs::is_empty(dir / "d")); };
            return c;
        }(),

        // Standard output named as an output is written where the shell points it: an
        // appended log keeps its lines, a pipe takes the output.
        {.name = "UnloadToStandardOutputAppendsToTheLog", .tool = "tavixds", .wrapper = kAppendToLog,
         .args = {"unload", "MY.PS", "/dev/stdout"}, .files = {{"log", kEarlier}}, .status = 0, .env = kRootEnv,
         .setUp = defineDataSet, .check = appendedToLog(kUnloaded)},
        {.name = "UnloadToStandardOutputIntoAPipe", .tool = "tavixds", .args = {"unload", "MY.PS", "/dev/stdout"},
         .status = 0, .message = kUnloaded, .env = kRootEnv, .setUp = defineDataSet},
        {.name = "UnloadToADescriptorOfTheShell", .tool = "tavixds",
         .wrapper = {"/bin/sh", "-c", "\"$0\" \"$@\" 3>> log"}, .args = {"unload", "MY.PS", "/dev/fd/3"},
         .files = {{"log", kEarlier}}, .status = 0, .env = kRootEnv, .setUp = defineDataSet,
         .check = appendedToLog(kUnloaded)},
        {.name = "PreprocessorOutputToStandardOutputAppendsToTheLog", .tool = "tavixpp", .wrapper = kAppendToLog,
         .args = {"-i", "X.asm", "-o", "/dev/stdout"}, .files = {{"X.asm", kPreprocessorSource}, {"log", kEarlier}},
         .status = 0, .check = appendedToLog("CSECT")},
        [] {
            HostileCase c = step("StepOutputToStandardOutputAppendsToTheLog", "OUTO", 3, "/dev/stdout", 0, "",
                                 kAppendToLog);
            c.files["log"] = kEarlier;
            c.check = appendedToLog("A RECORD OF THE STEP", 3);
            return c;
        }(),
        // Standard output that cannot be written: the run-time messages reach standard error
        // (the step's standard output goes elsewhere, so they are found there only).
        step("StepSysoutOntoAFullDevice", "OUTF", 3, "SYSOUT=*", 255,
             "TAVIX: cannot write standard output: No space left on device", shellRedirect(">/dev/full")),
        // A console line between the PUTs and the CLOSE meets the failure first and the
        // report's lines are lost with it; a report the program does not close is written
        // as the step ends: either way the step fails, naming the cause.
        sysoutStep("SysoutOntoClosedStandardOutputAfterAConsoleLine", "OUTW", ">&-",
                   "         WTO   'REPORT DONE'\n" + kClose, "TAVIX: cannot write standard output: Bad file descriptor"),
        sysoutStep("SysoutOntoReadOnlyStandardOutputAfterAConsoleLine", "OUTW", "1</dev/null",
                   "         WTO   'REPORT DONE'\n" + kClose, "TAVIX: cannot write standard output: Bad file descriptor"),
        sysoutStep("SysoutOntoAFullDeviceAfterAConsoleLine", "OUTW", ">/dev/full",
                   "         WTO   'REPORT DONE'\n" + kClose,
                   "TAVIX: cannot write standard output: No space left on device"),
        sysoutStep("SysoutNotClosedOntoClosedStandardOutput", "OUTU", ">&-", "         WTO   'REPORT DONE'\n",
                   "TAVIX: cannot write standard output: Bad file descriptor"),
        sysoutStep("SysoutNotClosedOntoAFullDevice", "OUTU", ">/dev/full", "",
                   "TAVIX: cannot write standard output: No space left on device"),
        // The OPEN fails and the program goes on to RC 0, but vm_runner's RC line is lost
        // with standard output: the step fails, naming it.
        step("StepOutputToClosedStandardOutput", "OUTX", 1, "/dev/stdout", 255,
             "TAVIX: DD SYSUT2: /dev/stdout: standard output was closed when the program started",
             shellRedirect(">&-")),
        step("StepOutputToReadOnlyStandardOutput", "OUTR", 1, "/dev/stdout", 255,
             "TAVIX: cannot write /dev/stdout: Bad file descriptor", shellRedirect("1</dev/null")),
        step("StepOutputToADescriptorNotOpen", "OUTN", 1, "/dev/fd/5", 255,
             "TAVIX: cannot write /dev/fd/5: Bad file descriptor", shellRedirect(">/dev/full 5>&-")),

        // DISP=NEW of a cataloged data set (a re-run) says why before the machine's message,
        // and the data set keeps its records.
        [] {
            HostileCase c = step("StepNewDataSetCatalogedAlready", "OUTE", 1, "DSN=MY.PS,DISP=NEW", 0,
                                 "TAVIX: DD SYSUT2: data set MY.PS is cataloged already: a re-run uses DISP=OLD or "
                                 "MOD, or deletes it first (tavixds delete MY.PS)\n"
                                 "4006: VEXA ERROR IN SVC 19. VEXA(vexa_batch_open), DDNAME(SYSUT2), DSNAME(MY.PS), "
                                 "ERRCODE(-2102)\n");
            c.setUp = [compile = c.setUp](const fs::path& dir) {
                compile(dir);
                defineDataSet(dir);
            };
            c.check = dataSetIntact;
            return c;
        }(),

        // No tool and no step's host path writes under the data-set root, by whatever path.
        {.name = "PreprocessorOutputOntoTheCatalogIsRefused", .tool = "tavixpp",
         .args = {"-i", "X.asm", "-o", "{dir}/root/catalog.db"}, .files = {{"X.asm", kPreprocessorSource}},
         .message = "it lies under the data-set root", .env = kRootEnv, .setUp = defineDataSet,
         .check = dataSetIntact},
        {.name = "BookgenOutputThroughDotDotUnderTheRootIsRefused", .tool = "bookgen",
         .args = {"-i", "X.asmi", "-o", "root/volumes/../catalog.db"}, .files = {{"X.asmi", kDsect}},
         .message = "it lies under the data-set root", .env = kRootEnv, .setUp = defineDataSet,
         .check = dataSetIntact},
        {.name = "MinerOutputOntoADataSetsFileIsRefused", .tool = "tavix-vaded",
         .args = {"-i", "X.asm", "-o", "root/volumes/TAVIX1/MY.PS"}, .files = {{"X.asm", kPreprocessorSource}},
         .message = "it lies under the data-set root", .env = kRootEnv, .setUp = defineDataSet,
         .check = dataSetIntact},
        {.name = "InterfaceTemplateInsideTheRootIsRefused", .tool = "tavixif",
         .wrapper = {"/bin/sh", "-c", "cd root && exec \"$0\" \"$@\""}, .args = {"-g", "NEWT"},
         .message = "it lies under the data-set root", .env = kRootEnv, .setUp = defineDataSet,
         .check =
             [](const fs::path& dir) {
                 EXPECT_FALSE(fs::exists(dir / "root/NEWT.json"));
                 dataSetIntact(dir);
             }},
        stepUnderTheRoot("StepOutputOntoTheCatalogIsRefused", "OUTC", "{dir}/root/catalog.db"),
        [] {
            HostileCase c = stepUnderTheRoot("StepOutputThroughALinkToADataSetIsRefused", "OUTK", "{dir}/ds");
            c.setUp = [defined = c.setUp](const fs::path& dir) {
                defined(dir);
                fs::create_symlink(dir / "root/volumes/TAVIX1/MY.PS", dir / "ds");
            };
            return c;
        }(),

        // A name up to the longest a file may have gets its temporary; a killed run's
        // temporary is removed by the next run that writes the file.
        {.name = "BookgenOutputOfALongName", .tool = "bookgen",
         .args = {"-i", "X.asmi", "-o", std::string(245, 'C') + ".cpy"}, .files = {{"X.asmi", kDsect}}, .status = 0,
         .check = [](const fs::path& dir) { EXPECT_EQ(readFile(dir / (std::string(245, 'C') + ".cpy")), kCopybook); }},
        {.name = "BookgenRemovesALeftoverOfAKilledRun", .tool = "bookgen", .args = {"-i", "X.asmi", "-o", "X.cpy"},
         .files = {{"X.asmi", kDsect}}, .status = 0,
         .setUp = [](const fs::path& dir) { killedStepsTemporary(DataSetStep("PSHOLD"), (dir / "X.cpy").string(), dir); },
         .check = leaves({{"X.asmi", kDsect}, {"X.cpy", kCopybook}})},
    };
}

} // namespace

TAVIX_HOSTILE_CASES(Output, outputCases());

} // namespace tavix::test
