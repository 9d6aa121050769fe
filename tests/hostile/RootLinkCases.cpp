// Data sets reached by other names: a data-set root whose volumes folder is a symbolic link
// to another disk, a hard link made outside the root to a data set's file or to a member, a
// shell's descriptor on such a link, and TAVIX_CONSOLE naming a data set's file. None of
// them writes the data set; the refusal names the file and the root.
#include <fstream>

#include "HostileInput.h"
#include "support/ProgramRunner.h"
#include "support/TempDir.h"

namespace tavix::test {
namespace {

namespace fs = std::filesystem;

const std::string kRecords = "RECORD 1\nRECORD 2\n";
const std::string kData = "RECORD 1  RECORD 2  "; // the file of a data set holding kRecords (FB, 10)

// Says EXTENDING on the console, then appends one record to DD OUT. RC 8: the OPEN failed.
const std::string kExtender = "EXTEND   CSECT\n"
                              "         SAVE  (14,12)\n"
                              "         LR    12,15\n"
                              "         USING EXTEND,12\n"
                              "         WTO   'EXTENDING'\n"
                              "         OPEN  (OUTDCB,(EXTEND))\n"
                              "         LTR   15,15\n"
                              "         BNZ   FAIL\n"
                              "         PUT   OUTDCB,REC\n"
                              "         CLOSE (OUTDCB)\n"
                              "         RETURN (14,12),RC=0\n"
                              "FAIL     RETURN (14,12),RC=8\n"
                              "REC      DC    CL10'APPENDED'\n"
                              "OUTDCB   DCB   DDNAME=OUT,DSORG=PS,MACRF=(PM),RECFM=FB,LRECL=10\n"
                              "         END\n";

const std::string kPreprocessorSource = "P        CSECT\n"
                                        "         BR    14\n"
                                        "         END\n";

enum class Volumes { Folder, Link };

// The data sets' volume, through the root (on {dir}/disk when the volumes folder links there).
fs::path volume(const fs::path& dir)
{
    return dir / "root/volumes/TAVIX1";
}

void run(const fs::path& dir, const std::string& tool, const std::vector<std::string>& args,
         const std::map<std::string, std::optional<std::string>>& env)
{
    RunOptions options;
    options.workDir = dir;
    options.env = env;
    const RunResult result = runProgram(builtProgram(tool), args, options);
    ASSERT_EQ(result.status, 0) << tool << ": " << result.out << result.err;
}

// The root {dir}/root (its volumes folder a link to {dir}/disk, or a folder) with MY.PS and
// MY.PO(MEM) (FB, LRECL 10) holding two records; ps.link and mem.link are hard links to their
// files, made outside the root; EXTEND is compiled.
std::function<void(const fs::path&)> dataSets(Volumes volumes)
{
    return [volumes](const fs::path& dir) {
        if (volumes == Volumes::Link) {
            fs::create_directories(dir / "disk");
            fs::create_directories(dir / "root");
            fs::create_directory_symlink(dir / "disk", dir / "root/volumes");
        }
        std::ofstream(dir / "cards.txt") << kRecords;
        const std::map<std::string, std::optional<std::string>> env = {{"TAVIX_DSROOT", (dir / "root").string()}};
        for (const std::vector<std::string>& args : {
                 std::vector<std::string>{"define", "MY.PS", "--ps", "--recfm", "FB", "--lrecl", "10"},
                 std::vector<std::string>{"load", "MY.PS", "cards.txt"},
                 std::vector<std::string>{"define", "MY.PO", "--po", "--recfm", "FB", "--lrecl", "10"},
                 std::vector<std::string>{"load", "MY.PO(MEM)", "cards.txt"},
             }) {
            run(dir, "tavixds", args, env);
        }
        fs::create_hard_link(volume(dir) / "MY.PS", dir / "ps.link");
        fs::create_hard_link(volume(dir) / "MY.PO/MEM", dir / "mem.link");
        std::ofstream(dir / "EXTEND.asm") << kExtender;
        run(dir, "tavix", {"EXTEND.asm"},
            {{"TAVIX_HOME", std::string(TAVIX_BUILD_DIR)},
             {"TAVIX_MACLIB", std::string(TAVIX_SOURCE_DIR) + "/samples/maclib"}});
    };
}

// Both data sets hold their records, byte for byte, with nothing beside them.
void intact(const fs::path& dir)
{
    EXPECT_EQ(readFile(volume(dir) / "MY.PS"), kData);
    EXPECT_EQ(readFile(volume(dir) / "MY.PO/MEM"), kData);
    EXPECT_EQ(readFile(dir / "ps.link"), kData);
    EXPECT_EQ(readFile(dir / "mem.link"), kData);
    for (const fs::path& folder : {volume(dir), volume(dir) / "MY.PO"}) {
        for (const auto& entry : fs::directory_iterator(folder)) {
            EXPECT_NE(entry.path().filename().string().rfind('.', 0), 0u) << entry.path();
        }
    }
}

const std::map<std::string, std::optional<std::string>> kRootEnv = {{"TAVIX_DSROOT", "{dir}/root"}};

const std::string kUnderTheRoot = "it lies under the data-set root {dir}/root";

// What a step is told of an output under the root.
std::string underTheRoot(const std::string& file)
{
    return "cannot write " + file + ": " + kUnderTheRoot;
}

// What tavixpp says of an output under the root.
std::string preprocessorOutputUnderTheRoot(const std::string& file)
{
    return "OUTPUT FILE " + file + " (" + kUnderTheRoot;
}

// EXTEND run with DD OUT `out` and `env`; its OPEN refused (RC 8) when `refused`.
HostileCase extender(std::string name, Volumes volumes, const std::string& out, std::string message,
                     std::map<std::string, std::optional<std::string>> env = {}, bool refused = true)
{
    env.insert({{"STEPLIB", "{dir}"}, {"TAVIX_LOG", std::nullopt}, {"TAVIX_HOME", std::nullopt},
                {"TAVIX_CONSOLE", std::nullopt}, {"DD_OUT", out}, {"TAVIX_DSROOT", "{dir}/root"}});
    return {.name = std::move(name), .tool = "vm_runner", .args = {"EXTEND"}, .status = refused ? 8 : 0,
            .message = std::move(message), .env = std::move(env), .setUp = dataSets(volumes), .check = intact};
}

// EXTEND run with TAVIX_CONSOLE naming `console` and DD OUT a new host file: the console
// is refused, its lines go to standard output, and the step's record is written.
HostileCase refusedConsole(std::string name, Volumes volumes, const std::string& console, std::string message)
{
    HostileCase c = extender(std::move(name), volumes, "{dir}/out.txt", std::move(message),
                             {{"TAVIX_CONSOLE", console}}, false);
    c.check = [](const fs::path& dir) {
        intact(dir);
        EXPECT_EQ(readFile(dir / "out.txt"), "APPENDED\n");
    };
    return c;
}

std::vector<HostileCase> rootLinkCases()
{
    return {
        // The root's volumes folder is a link to another disk: its data sets' files are
        // under the root by either path.
        {.name = "PreprocessorOutputThroughALinkedVolumesFolderIsRefused", .tool = "tavixpp",
         .args = {"-i", "X.asm", "-o", "{dir}/root/volumes/TAVIX1/MY.PS"}, .files = {{"X.asm", kPreprocessorSource}},
         .message = preprocessorOutputUnderTheRoot("{dir}/root/volumes/TAVIX1/MY.PS"), .env = kRootEnv,
         .setUp = dataSets(Volumes::Link), .check = intact},
        {.name = "PreprocessorOutputOnTheDiskOfALinkedVolumesFolderIsRefused", .tool = "tavixpp",
         .args = {"-i", "X.asm", "-o", "{dir}/disk/TAVIX1/NEW.DS"}, .files = {{"X.asm", kPreprocessorSource}},
         .message = preprocessorOutputUnderTheRoot("{dir}/disk/TAVIX1/NEW.DS") + " as ", .env = kRootEnv,
         .setUp = dataSets(Volumes::Link),
         .check =
             [](const fs::path& dir) {
                 intact(dir);
                 EXPECT_FALSE(fs::exists(dir / "disk/TAVIX1/NEW.DS"));
             }},
        extender("StepExtensionThroughALinkedVolumesFolderIsRefused", Volumes::Link,
                 "{dir}/root/volumes/TAVIX1/MY.PS", underTheRoot("{dir}/root/volumes/TAVIX1/MY.PS")),
        extender("StepExtensionOfAMemberThroughALinkedVolumesFolderIsRefused", Volumes::Link,
                 "{dir}/root/volumes/TAVIX1/MY.PO/MEM", underTheRoot("{dir}/root/volumes/TAVIX1/MY.PO/MEM")),
        // A hard link outside the root is the data set's file by another name: written in
        // place, it is refused, naming the name under the root.
        extender("StepExtensionThroughAHardLinkIsRefused", Volumes::Folder, "{dir}/ps.link",
                 underTheRoot("{dir}/ps.link") + " as "),
        extender("StepExtensionThroughAHardLinkToAMemberIsRefused", Volumes::Folder, "{dir}/mem.link",
                 "/root/volumes/TAVIX1/MY.PO/MEM"),
        extender("StepExtensionThroughAHardLinkOnALinkedVolumesFolderIsRefused", Volumes::Link, "{dir}/ps.link",
                 "/root/volumes/TAVIX1/MY.PS"),
        // The shell opened the link for appending.
        [] {
            HostileCase c = extender("StepOutputToAShellDescriptorOnAHardLinkIsRefused", Volumes::Folder,
                                     "/proc/self/fd/3", underTheRoot("/proc/self/fd/3") + " as ");
            c.wrapper = {"/bin/sh", "-c", "\"$0\" \"$@\" 3>> ps.link"};
            return c;
        }(),
        {.name = "PreprocessorOutputToAShellDescriptorOnAHardLinkIsRefused", .tool = "tavixpp",
         .wrapper = {"/bin/sh", "-c", "\"$0\" \"$@\" 3>> mem.link"}, .args = {"-i", "X.asm", "-o", "/dev/fd/3"},
         .files = {{"X.asm", kPreprocessorSource}}, .message = preprocessorOutputUnderTheRoot("/dev/fd/3") + " as ",
         .env = kRootEnv, .setUp = dataSets(Volumes::Folder), .check = intact},
        // Console lines are never appended to a data set's file; they go to standard output.
        refusedConsole("ConsoleOnADataSetsFileIsRefused", Volumes::Folder, "{dir}/root/volumes/TAVIX1/MY.PS",
                       "TAVIX_CONSOLE={dir}/root/volumes/TAVIX1/MY.PS is not written: " + kUnderTheRoot +
                           "; console messages go to standard output\nEXTENDING\n"),
        refusedConsole("ConsoleOnAHardLinkToADataSetsFileIsRefused", Volumes::Folder, "{dir}/ps.link",
                       "TAVIX_CONSOLE={dir}/ps.link is not written: " + kUnderTheRoot + " as "),
        refusedConsole("ConsoleThroughALinkedVolumesFolderIsRefused", Volumes::Link,
                       "{dir}/root/volumes/TAVIX1/MY.PO/MEM",
                       "TAVIX_CONSOLE={dir}/root/volumes/TAVIX1/MY.PO/MEM is not written: " + kUnderTheRoot),
    };
}

} // namespace

TAVIX_HOSTILE_CASES(RootLink, rootLinkCases());

} // namespace tavix::test
