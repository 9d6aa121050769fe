// Data sets reached by other names: a data-set root whose volumes folder is a symbolic link
// to another disk, a partitioned data set's folder or a data set's file moved to another disk
// and linked back, a volume or partitioned data set's folder bind-mounted elsewhere, a hard
// link made outside the root to a data set's file or to a member, a shell's descriptor on
// such a link, TAVIX_CONSOLE naming a data set's file, or swapped for a link to one while
// a step writes, and a step's output that becomes a data set's file while the step writes it.
// None of them writes the data set; the refusal names the file and the root. The data sets of
// another root, written by a step of a third root or of none, are refused by the mark they
// carry, naming the data set; so is a host file or folder a data set's mark was put on.
#include <sys/xattr.h>

#include <fstream>

#include "HostileInput.h"
#include "support/ProgramRunner.h"
#include "support/TempDir.h"

namespace tavix::test {
namespace {

namespace fs = std::filesystem;

const std::string kRecords = "RECORD 1\nRECORD 2\n";
const std::string kData = "RECORD 1  RECORD 2  "; // the file of a data set holding kRecords (FB, 10)

// <NAME>: says <says> on the console, then opens DD OUT with `mode` (EXTEND or OUTPUT) and
// puts one record. RC 8: the OPEN failed.
std::string writerSource(const std::string& name, const std::string& mode, const std::string& says)
{
    const std::string label = name + std::string(9 - name.size(), ' ');
    return label + "CSECT\n"
                   "         SAVE  (14,12)\n"
                   "         LR    12,15\n"
                   "         USING " + name + ",12\n"
                   "         WTO   '" + says + "'\n"
                   "         OPEN  (OUTDCB,(" + mode + "))\n"
                   "         LTR   15,15\n"
                   "         BNZ   FAIL\n"
                   "         PUT   OUTDCB,REC\n"
                   "         CLOSE (OUTDCB)\n"
                   "         RETURN (14,12),RC=0\n"
                   "FAIL     RETURN (14,12),RC=8\n"
                   "REC      DC    CL10'APPENDED'\n"
                   "OUTDCB   DCB   DDNAME=OUT,DSORG=PS,MACRF=(PM),RECFM=FB,LRECL=10\n"
                   "         END\n";
}

// CONSOLE: says HELD and waits for the operator's reply, then puts kConsoleLines lines on the
// console.
constexpr int kConsoleLines = 1000;
const std::string kConsoleSource = "CONSOLE  CSECT\n"
                                   "         SAVE  (14,12)\n"
                                   "         LR    12,15\n"
                                   "         USING CONSOLE,12\n"
                                   "         WTOR  'HELD',REPLY,4,ECB\n"
                                   "         LA    11," + std::to_string(kConsoleLines) + "\n"
                                   "AGAIN    WTO   'CONSOLE LINE'\n"
                                   "         BCT   11,AGAIN\n"
                                   "         RETURN (14,12),RC=0\n"
                                   "ECB      DC    F'0'\n"
                                   "REPLY    DS    CL4\n"
                                   "         END\n";

// HOLDER: opens DD OUT for output and puts one record, says HELD and waits for the
// operator's reply, then closes it. RC 8: the OPEN failed.
const std::string kHolderSource = "HOLDER   CSECT\n"
                                  "         SAVE  (14,12)\n"
                                  "         LR    12,15\n"
                                  "         USING HOLDER,12\n"
                                  "         OPEN  (OUTDCB,(OUTPUT))\n"
                                  "         LTR   15,15\n"
                                  "         BNZ   FAIL\n"
                                  "         PUT   OUTDCB,REC\n"
                                  "         WTOR  'HELD',REPLY,4,ECB\n"
                                  "         CLOSE (OUTDCB)\n"
                                  "         RETURN (14,12),RC=0\n"
                                  "FAIL     RETURN (14,12),RC=8\n"
                                  "ECB      DC    F'0'\n"
                                  "REPLY    DS    CL4\n"
                                  "REC      DC    CL10'APPENDED'\n"
                                  "OUTDCB   DCB   DDNAME=OUT,DSORG=PS,MACRF=(PM),RECFM=FB,LRECL=10\n"
                                  "         END\n";

const std::map<std::string, std::string> kPrograms = {
    {"EXTEND", writerSource("EXTEND", "EXTEND", "EXTENDING")},
    {"REPLACE", writerSource("REPLACE", "OUTPUT", "REPLACING")},
    {"CONSOLE", kConsoleSource},
    {"HOLDER", kHolderSource},
};

const std::string kPreprocessorSource = "P        CSECT\n"
                                        "         BR    14\n"
                                        "         END\n";

// How the root's data lie: all in the root's folders; the volumes folder a link to {dir}/disk;
// MY.PO's folder and MY.PS's file moved to {dir}/disk2 (lib and ps) and linked back.
enum class Layout { Folders, VolumesLinked, DataSetsLinked };

// The data sets' volume, through the root.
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

// The root {dir}/root laid out as `layout` with MY.PS and MY.PO(MEM) (FB, LRECL 10) holding
// two records; ps.link and mem.link are hard links to their files, made outside the root;
// `programs` are compiled.
std::function<void(const fs::path&)> dataSets(Layout layout, std::vector<std::string> programs = {})
{
    return [layout, programs](const fs::path& dir) {
        if (layout == Layout::VolumesLinked) {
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
        if (layout == Layout::DataSetsLinked) {
            fs::create_directories(dir / "disk2");
            fs::rename(volume(dir) / "MY.PO", dir / "disk2/lib");
            fs::create_directory_symlink(dir / "disk2/lib", volume(dir) / "MY.PO");
            fs::rename(volume(dir) / "MY.PS", dir / "disk2/ps");
            fs::create_symlink(dir / "disk2/ps", volume(dir) / "MY.PS");
        }
        for (const std::string& program : programs) {
            std::ofstream(dir / (program + ".asm")) << kPrograms.at(program);
            run(dir, "tavix", {program + ".asm"},
                {{"TAVIX_HOME", std::string(TAVIX_BUILD_DIR)},
                 {"TAVIX_MACLIB", std::string(TAVIX_SOURCE_DIR) + "/samples/maclib"}});
        }
    };
}

// Both data sets hold their records, byte for byte, with nothing beside them.
void intact(const fs::path& dir)
{
    std::error_code ignored; // no disk2 but where the data sets are linked there
    EXPECT_EQ(readFile(volume(dir) / "MY.PS"), kData);
    EXPECT_EQ(readFile(volume(dir) / "MY.PO/MEM"), kData);
    EXPECT_EQ(readFile(dir / "ps.link"), kData);
    EXPECT_EQ(readFile(dir / "mem.link"), kData);
    for (const fs::path& folder : {volume(dir), volume(dir) / "MY.PO", dir / "disk2"}) {
        for (const auto& entry : fs::directory_iterator(folder, fs::directory_options::none, ignored)) {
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

// `program` (EXTEND or REPLACE) run with DD OUT `out` and `env`; its OPEN refused (RC 8) when
// `refused`.
HostileCase writer(std::string name, const std::string& program, Layout layout, const std::string& out,
                   std::string message, std::map<std::string, std::optional<std::string>> env = {},
                   bool refused = true)
{
    env.insert({{"STEPLIB", "{dir}"}, {"TAVIX_LOG", std::nullopt}, {"TAVIX_HOME", std::nullopt},
                {"TAVIX_CONSOLE", std::nullopt}, {"DD_OUT", out}, {"TAVIX_DSROOT", "{dir}/root"}});
    return {.name = std::move(name), .tool = "vm_runner", .args = {program}, .status = refused ? 8 : 0,
            .message = std::move(message), .env = std::move(env), .setUp = dataSets(layout, {program}),
            .check = intact};
}

HostileCase extender(std::string name, Layout layout, const std::string& out, std::string message,
                     std::map<std::string, std::optional<std::string>> env = {}, bool refused = true)
{
    return writer(std::move(name), "EXTEND", layout, out, std::move(message), std::move(env), refused);
}

HostileCase replacer(std::string name, Layout layout, const std::string& out, std::string message)
{
    return writer(std::move(name), "REPLACE", layout, out, std::move(message));
}

// tavixpp writing `out` in a root laid out as `layout`: refused with `message`.
HostileCase preprocessorOutput(std::string name, Layout layout, const std::string& out, std::string message)
{
    return {.name = std::move(name), .tool = "tavixpp", .args = {"-i", "X.asm", "-o", out},
            .files = {{"X.asm", kPreprocessorSource}}, .message = std::move(message), .env = kRootEnv,
            .setUp = dataSets(layout), .check = intact};
}

// The case run in a mount namespace of its own: `mount`, a shell command run in {dir} that
// mounts a file system on {dir}/<mountPoint>, then `run`, the shell text that runs the tool
// ("$0" "$@"); skipped where mounting is not permitted.
HostileCase withMount(HostileCase c, const std::string& mount, const std::string& mountPoint, const std::string& run)
{
    c.wrapper = {findInPath("unshare"), "-m", "/bin/sh", "-c", mount + " && " + run};
    c.setUp = [setUp = c.setUp, mount, mountPoint](const fs::path& dir) {
        setUp(dir);
        fs::create_directory(dir / mountPoint);
        RunOptions options;
        options.workDir = dir;
        if (findInPath("unshare").empty() ||
            runProgram(findInPath("unshare"), {"-m", "/bin/sh", "-c", mount}, options).status != 0) {
            GTEST_SKIP() << "needs to mount in a namespace of its own (unshare -m): " << mount;
        }
    };
    return c;
}

// The case run with `folder` (of the root, relative to {dir}) bind-mounted on {dir}/bind, in
// a mount namespace of its own; skipped where mounting is not permitted.
HostileCase throughBindMount(HostileCase c, const std::string& folder)
{
    c = withMount(std::move(c), "mount --bind " + folder + " bind", "bind", "exec \"$0\" \"$@\"");
    c.check = [check = c.check](const fs::path& dir) {
        check(dir);
        EXPECT_TRUE(fs::is_empty(dir / "bind")) << "the mount is the run's alone";
    };
    return c;
}

// EXTEND run with TAVIX_CONSOLE naming `console` and DD OUT a new host file: the console
// is refused, its lines go to standard output, and the step's record is written.
HostileCase refusedConsole(std::string name, Layout layout, const std::string& console, std::string message)
{
    HostileCase c = extender(std::move(name), layout, "{dir}/out.txt", std::move(message),
                             {{"TAVIX_CONSOLE", console}}, false);
    c.check = [](const fs::path& dir) {
        intact(dir);
        EXPECT_EQ(readFile(dir / "out.txt"), "APPENDED\n");
    };
    return c;
}

// CONSOLE run with TAVIX_CONSOLE {dir}/console.log, which is swapped for a link to MY.PS's
// file once the step has said HELD there: the step keeps the file it opened, so every line
// is in it (console.old now) and none in the data set.
HostileCase consoleSwappedForALink()
{
    const std::string swap = "for i in $(seq 1000); do grep -q HELD console.log && break; sleep 0.01; done; "
                             "mv console.log console.old && ln -s root/volumes/TAVIX1/MY.PS console.log && echo GO";
    HostileCase c{.name = "ConsoleSwappedForALinkToADataSetsFileWhileAStepWritesKeepsTheFileOpened",
                  .tool = "vm_runner",
                  .wrapper = {"/bin/sh", "-c", "(" + swap + ") | \"$0\" \"$@\""},
                  .args = {"CONSOLE"},
                  .status = 0,
                  .env = {{"STEPLIB", "{dir}"}, {"TAVIX_LOG", std::nullopt}, {"TAVIX_HOME", std::nullopt},
                          {"TAVIX_CONSOLE", "{dir}/console.log"}, {"TAVIX_DSROOT", "{dir}/root"}},
                  .setUp = dataSets(Layout::Folders, {"CONSOLE"})};
    c.check = [](const fs::path& dir) {
        intact(dir);
        EXPECT_TRUE(fs::is_symlink(dir / "console.log"));
        const std::string lines = readFile(dir / "console.old");
        std::size_t count = 0;
        for (std::size_t at = lines.find("CONSOLE LINE\n"); at != std::string::npos;
             at = lines.find("CONSOLE LINE\n", at + 1)) {
            ++count;
        }
        EXPECT_EQ(count, static_cast<std::size_t>(kConsoleLines));
    };
    return c;
}

// HOLDER writing {dir}/out.txt, which becomes MY.PS's file while the step holds it open:
// once the step has said HELD, the data set's file is moved onto out.txt and linked back
// from the root. The step's output is refused at CLOSE, nothing of it left behind.
HostileCase becomesADataSetsFileWhileWritten()
{
    const std::string move = "for i in $(seq 1000); do grep -q HELD console.log && break; sleep 0.01; done; "
                             "mv root/volumes/TAVIX1/MY.PS out.txt && ln -s \"$PWD/out.txt\" "
                             "root/volumes/TAVIX1/MY.PS && echo GO";
    HostileCase c{.name = "StepOutputThatBecomesADataSetsFileWhileTheStepWritesIsRefusedAtClose",
                  .tool = "vm_runner",
                  .wrapper = {"/bin/sh", "-c", "(" + move + ") | \"$0\" \"$@\""},
                  .args = {"HOLDER"},
                  .files = {{"out.txt", "HOST\n"}},
                  .message = underTheRoot("{dir}/out.txt") + " as {dir}/root/volumes/TAVIX1/MY.PS",
                  .env = {{"STEPLIB", "{dir}"}, {"TAVIX_LOG", std::nullopt}, {"TAVIX_HOME", std::nullopt},
                          {"TAVIX_CONSOLE", "{dir}/console.log"}, {"DD_OUT", "{dir}/out.txt"},
                          {"TAVIX_DSROOT", "{dir}/root"}},
                  .setUp = dataSets(Layout::Folders, {"HOLDER"})};
    c.check = [](const fs::path& dir) {
        EXPECT_TRUE(fs::is_symlink(volume(dir) / "MY.PS"));
        intact(dir);
        for (const auto& entry : fs::directory_iterator(dir)) {
            EXPECT_NE(entry.path().filename().string().rfind(".out.txt", 0), 0u) << entry.path();
        }
    };
    return c;
}

// `program` writing DD OUT `out`, whose file or folder carries the mark of `marked` (a name
// under the root) though it is no data set's of the step's root: refused naming the data set
// the mark names (`message`), as another root's would be; a name the data-set layer never
// marks decides nothing, the file is `written`.
HostileCase forgedMark(std::string name, const std::string& program, const std::string& out, const std::string& onto,
                       const std::string& marked, std::string message, const std::string& written = "")
{
    HostileCase c = writer(std::move(name), program, Layout::Folders, "{dir}/" + out, std::move(message), {},
                           !written.empty() ? false : true);
    c.setUp = [setUp = c.setUp, onto, marked](const fs::path& dir) {
        setUp(dir);
        fs::create_directories(dir / "forged");
        std::ofstream(dir / "forged/out.txt") << "HOST\n";
        if (::setxattr((dir / onto).c_str(), "user.tavix.dataset", marked.data(), marked.size(), 0) != 0) {
            GTEST_SKIP() << "needs user extended attributes in " << dir;
        }
    };
    c.check = [out, written](const fs::path& dir) {
        intact(dir);
        if (!written.empty() || fs::exists(dir / out)) {
            EXPECT_EQ(readFile(dir / out), written.empty() ? "HOST\n" : written);
        }
    };
    return c;
}

// What a step told of a file carrying the mark of `marked` (`onFolder`: its folder does),
// with the way a copy loses it.
std::string markedAs(const std::string& file, const std::string& dataSet, const std::string& marked,
                     bool onFolder = false)
{
    const std::string carrier = onFolder ? file.substr(0, file.rfind('/')) : file;
    return "cannot write " + file + ": " + (onFolder ? "its folder carries" : "it carries") + " the mark of data set " +
           dataSet + " (user.tavix.dataset " + marked + "), which only the data-set layer of a root holding it " +
           "writes; a copy to be written as a host " + (onFolder ? "folder" : "file") +
           " loses the mark by setfattr -x user.tavix.dataset " + carrier;
}

// `program` writing DD OUT `out`, a data set's file or folder of the root {dir}/root, in a
// step whose root is `stepRoot` (none: the one HOME gives): refused, naming the data set.
HostileCase ofAnotherRoot(std::string name, const std::string& program, const std::string& out, std::string message,
                          const std::optional<std::string>& stepRoot)
{
    return writer(std::move(name), program, Layout::Folders, out, std::move(message),
                  {{"TAVIX_DSROOT", stepRoot}, {"HOME", "{dir}/home"}, {"XDG_DATA_HOME", std::nullopt}});
}

// A file system that keeps no extended attributes (ramfs, in a mount namespace of the run's
// own): MY.PS's file moved onto one at {dir}/ram, linked back from the root and given a
// second name there, ram/ps.link; `program` writes `out` there: found among the data sets,
// as without a mark. What the data set then holds is copied to ps.after before the mount goes.
// Skipped where mounting is not permitted.
HostileCase onAFileSystemWithoutMarks(std::string name, const std::string& program, const std::string& out,
                                      std::string message)
{
    HostileCase c = withMount(writer(std::move(name), program, Layout::Folders, "{dir}/ram/" + out,
                                     std::move(message)),
                              "mount -t ramfs none ram", "ram",
                              "mv root/volumes/TAVIX1/MY.PS ram/ps && ln ram/ps ram/ps.link && "
                              "ln -s \"$PWD/ram/ps\" root/volumes/TAVIX1/MY.PS && "
                              "\"$0\" \"$@\"; s=$?; cat ram/ps > ps.after; exit $s");
    c.check = [](const fs::path& dir) {
        EXPECT_EQ(readFile(dir / "ps.after"), kData);
        EXPECT_TRUE(fs::is_empty(dir / "ram")) << "the mount is the run's alone";
    };
    return c;
}

// The case, and its check that `made` was not made.
HostileCase making(HostileCase c, const std::string& made)
{
    c.check = [check = c.check, made](const fs::path& dir) {
        check(dir);
        EXPECT_FALSE(fs::exists(dir / made)) << made;
    };
    return c;
}

std::vector<HostileCase> rootLinkCases()
{
    const std::string myPs = "{dir}/root/volumes/TAVIX1/MY.PS";
    const std::string member = "{dir}/root/volumes/TAVIX1/MY.PO/MEM";
    return {
        // The root's volumes folder is a link to another disk: its data sets' files are
        // under the root by either path.
        preprocessorOutput("PreprocessorOutputThroughALinkedVolumesFolderIsRefused", Layout::VolumesLinked, myPs,
                           preprocessorOutputUnderTheRoot(myPs)),
        making(preprocessorOutput("PreprocessorOutputOnTheDiskOfALinkedVolumesFolderIsRefused", Layout::VolumesLinked,
                                  "{dir}/disk/TAVIX1/NEW.DS",
                                  preprocessorOutputUnderTheRoot("{dir}/disk/TAVIX1/NEW.DS") + " as "),
               "disk/TAVIX1/NEW.DS"),
        extender("StepExtensionThroughALinkedVolumesFolderIsRefused", Layout::VolumesLinked, myPs, underTheRoot(myPs)),
        extender("StepExtensionOfAMemberThroughALinkedVolumesFolderIsRefused", Layout::VolumesLinked, member,
                 underTheRoot(member)),
        // A partitioned data set's folder and a data set's file moved to another disk and
        // linked back: the root's own path and the real one both reach the data set.
        replacer("StepOutputToAMemberOfALinkedPartitionedDataSetByTheRootsPathIsRefused", Layout::DataSetsLinked,
                 member, underTheRoot(member)),
        replacer("StepOutputToAMemberOfALinkedPartitionedDataSetByItsRealPathIsRefused", Layout::DataSetsLinked,
                 "{dir}/disk2/lib/MEM", underTheRoot("{dir}/disk2/lib/MEM") + " as " + member),
        making(preprocessorOutput("PreprocessorOutputToANewMemberOfALinkedPartitionedDataSetIsRefused",
                                  Layout::DataSetsLinked, "{dir}/disk2/lib/NEW",
                                  preprocessorOutputUnderTheRoot("{dir}/disk2/lib/NEW") + " as " +
                                      "{dir}/root/volumes/TAVIX1/MY.PO/NEW"),
               "disk2/lib/NEW"),
        replacer("StepOutputToALinkedDataSetsFileByItsRealPathIsRefused", Layout::DataSetsLinked, "{dir}/disk2/ps",
                 underTheRoot("{dir}/disk2/ps") + " as " + myPs),
        extender("StepExtensionOfALinkedDataSetsFileByItsRealPathIsRefused", Layout::DataSetsLinked,
                 "{dir}/disk2/ps", underTheRoot("{dir}/disk2/ps") + " as " + myPs),
        preprocessorOutput("PreprocessorOutputToALinkedDataSetsFileByItsRealPathIsRefused", Layout::DataSetsLinked,
                           "{dir}/disk2/ps", preprocessorOutputUnderTheRoot("{dir}/disk2/ps") + " as " + myPs),
        // Beside the linked file, on the other disk, is no data set's.
        [] {
            HostileCase c = preprocessorOutput("PreprocessorOutputBesideALinkedDataSetsFileIsWritten",
                                               Layout::DataSetsLinked, "{dir}/disk2/other", "");
            c.status = 0;
            c.check = [](const fs::path& dir) {
                intact(dir);
                EXPECT_TRUE(fs::is_regular_file(dir / "disk2/other"));
            };
            return c;
        }(),
        // A volume folder or a partitioned data set's folder bind-mounted elsewhere is that
        // folder: its files, and a new file in it, are under the root.
        throughBindMount(replacer("StepOutputThroughABindMountOfAVolumeFolderIsRefused", Layout::Folders,
                                  "{dir}/bind/MY.PS", underTheRoot("{dir}/bind/MY.PS") + " as " + myPs),
                         "root/volumes/TAVIX1"),
        throughBindMount(extender("StepExtensionThroughABindMountOfAVolumeFolderIsRefused", Layout::Folders,
                                  "{dir}/bind/MY.PS", underTheRoot("{dir}/bind/MY.PS") + " as " + myPs),
                         "root/volumes/TAVIX1"),
        throughBindMount(making(preprocessorOutput("PreprocessorOutputThroughABindMountOfAVolumeFolderIsRefused",
                                                   Layout::Folders, "{dir}/bind/NEW.DS",
                                                   preprocessorOutputUnderTheRoot("{dir}/bind/NEW.DS") + " as " +
                                                       "{dir}/root/volumes/TAVIX1/NEW.DS"),
                                "root/volumes/TAVIX1/NEW.DS"),
                         "root/volumes/TAVIX1"),
        throughBindMount(replacer("StepOutputThroughABindMountOfAPartitionedDataSetsFolderIsRefused",
                                  Layout::Folders, "{dir}/bind/MEM", underTheRoot("{dir}/bind/MEM") + " as " + member),
                         "root/volumes/TAVIX1/MY.PO"),
        // A hard link outside the root is the data set's file by another name: written in
        // place, it is refused, naming the name under the root.
        extender("StepExtensionThroughAHardLinkIsRefused", Layout::Folders, "{dir}/ps.link",
                 underTheRoot("{dir}/ps.link") + " as "),
        extender("StepExtensionThroughAHardLinkToAMemberIsRefused", Layout::Folders, "{dir}/mem.link",
                 "/root/volumes/TAVIX1/MY.PO/MEM"),
        extender("StepExtensionThroughAHardLinkOnALinkedVolumesFolderIsRefused", Layout::VolumesLinked,
                 "{dir}/ps.link", "/root/volumes/TAVIX1/MY.PS"),
        [] {
            HostileCase c = extender("StepExtensionThroughAHardLinkToTheCatalogIsRefused", Layout::Folders,
                                     "{dir}/catalog.link",
                                     underTheRoot("{dir}/catalog.link") + " as {dir}/root/catalog.db");
            c.setUp = [setUp = c.setUp](const fs::path& dir) {
                setUp(dir);
                fs::create_hard_link(dir / "root/catalog.db", dir / "catalog.link");
            };
            return c;
        }(),
        // The shell opened the link for appending.
        [] {
            HostileCase c = extender("StepOutputToAShellDescriptorOnAHardLinkIsRefused", Layout::Folders,
                                     "/proc/self/fd/3", underTheRoot("/proc/self/fd/3") + " as ");
            c.wrapper = {"/bin/sh", "-c", "\"$0\" \"$@\" 3>> ps.link"};
            return c;
        }(),
        [] {
            HostileCase c = preprocessorOutput("PreprocessorOutputToAShellDescriptorOnAHardLinkIsRefused",
                                               Layout::Folders, "/dev/fd/3",
                                               preprocessorOutputUnderTheRoot("/dev/fd/3") + " as ");
            c.wrapper = {"/bin/sh", "-c", "\"$0\" \"$@\" 3>> mem.link"};
            return c;
        }(),
        // Console lines are never appended to a data set's file; they go to standard output.
        refusedConsole("ConsoleOnADataSetsFileIsRefused", Layout::Folders, myPs,
                       "TAVIX_CONSOLE=" + myPs + " is not written: " + kUnderTheRoot +
                           "; console messages go to standard output\nEXTENDING\n"),
        refusedConsole("ConsoleOnAHardLinkToADataSetsFileIsRefused", Layout::Folders, "{dir}/ps.link",
                       "TAVIX_CONSOLE={dir}/ps.link is not written: " + kUnderTheRoot + " as "),
        refusedConsole("ConsoleThroughALinkedVolumesFolderIsRefused", Layout::VolumesLinked, member,
                       "TAVIX_CONSOLE=" + member + " is not written: " + kUnderTheRoot),
        making(refusedConsole("ConsoleInAPartitionedDataSetsFolderIsRefusedAndNotMade", Layout::DataSetsLinked,
                              "{dir}/disk2/lib/CONSOLE",
                              "TAVIX_CONSOLE={dir}/disk2/lib/CONSOLE is not written: " + kUnderTheRoot + " as " +
                                  "{dir}/root/volumes/TAVIX1/MY.PO/CONSOLE"),
               "disk2/lib/CONSOLE"),
        consoleSwappedForALink(),
        // What a check decides is what the file is at that moment, by the mark on it.
        becomesADataSetsFileWhileWritten(),
        onAFileSystemWithoutMarks("StepExtensionThroughAHardLinkOnAFileSystemWithoutMarksIsRefused", "EXTEND",
                                  "ps.link",
                                  underTheRoot("{dir}/ram/ps.link") + " as {dir}/root/volumes/TAVIX1/MY.PS"),
        onAFileSystemWithoutMarks("StepOutputToALinkedDataSetsFileOnAFileSystemWithoutMarksIsRefused", "REPLACE", "ps",
                                  underTheRoot("{dir}/ram/ps") + " as {dir}/root/volumes/TAVIX1/MY.PS"),
        forgedMark("AMarkOnAHostFileRefusesItNamingTheDataSet", "EXTEND", "forged/out.txt", "forged/out.txt",
                   "volumes/TAVIX1/MY.PS", markedAs("{dir}/forged/out.txt", "MY.PS", "volumes/TAVIX1/MY.PS")),
        forgedMark("AMarkOfAMemberOnAHostFileRefusesItNamingTheMember", "REPLACE", "forged/out.txt", "forged/out.txt",
                   "volumes/TAVIX1/MY.PO/MEM",
                   markedAs("{dir}/forged/out.txt", "MY.PO(MEM)", "volumes/TAVIX1/MY.PO/MEM")),
        making(forgedMark("AMarkOnAHostFolderRefusesANewFileInItNamingTheDataSet", "REPLACE", "forged/MEM", "forged",
                          "volumes/TAVIX1/MY.PO",
                          markedAs("{dir}/forged/MEM", "MY.PO", "volumes/TAVIX1/MY.PO", true)),
               "forged/MEM"),
        forgedMark("AMarkLeadingOutOfTheRootDecidesNothing", "EXTEND", "forged/out.txt", "forged/out.txt",
                   "../forged/out.txt", "", "HOST\nAPPENDED\n"),
        forgedMark("AMarkOfNoDataSetDecidesNothing", "EXTEND", "forged/out.txt", "forged/out.txt", "volumes/TAVIX1",
                   "", "HOST\nAPPENDED\n"),
        // Another root's data set, written by a step whose root is a third one, or the one
        // HOME gives: its mark names it.
        ofAnotherRoot("StepOutputToAnotherRootsDataSetIsRefused", "REPLACE", myPs,
                      markedAs(myPs, "MY.PS", "volumes/TAVIX1/MY.PS"), "{dir}/other"),
        ofAnotherRoot("StepOutputToAnotherRootsDataSetWithoutARootSetIsRefused", "REPLACE", myPs,
                      markedAs(myPs, "MY.PS", "volumes/TAVIX1/MY.PS"), std::nullopt),
        ofAnotherRoot("StepExtensionOfAnotherRootsDataSetIsRefused", "EXTEND", myPs,
                      markedAs(myPs, "MY.PS", "volumes/TAVIX1/MY.PS"), "{dir}/other"),
        ofAnotherRoot("StepOutputToAMemberOfAnotherRootIsRefused", "REPLACE", member,
                      markedAs(member, "MY.PO(MEM)", "volumes/TAVIX1/MY.PO/MEM"), "{dir}/other"),
        making(ofAnotherRoot("StepOutputToANewMemberOfAnotherRootIsRefused", "REPLACE",
                             "{dir}/root/volumes/TAVIX1/MY.PO/NEW",
                             markedAs("{dir}/root/volumes/TAVIX1/MY.PO/NEW", "MY.PO", "volumes/TAVIX1/MY.PO", true),
                             std::nullopt),
               "root/volumes/TAVIX1/MY.PO/NEW"),
        [&] {
            HostileCase c = preprocessorOutput("PreprocessorOutputToAnotherRootsDataSetIsRefused", Layout::Folders,
                                               myPs, "OUTPUT FILE " + myPs + " (it carries the mark of data set MY.PS");
            c.env["TAVIX_DSROOT"] = "{dir}/other";
            return c;
        }(),
        [&] {
            HostileCase c = refusedConsole("ConsoleOnAnotherRootsDataSetIsRefused", Layout::Folders, myPs,
                                           "TAVIX_CONSOLE=" + myPs + " is not written: it carries the mark of data "
                                           "set MY.PS");
            c.env["TAVIX_DSROOT"] = "{dir}/other";
            return c;
        }(),
    };
}

} // namespace

TAVIX_HOSTILE_CASES(RootLink, rootLinkCases());

} // namespace tavix::test
