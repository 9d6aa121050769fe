// Commands that would change a data set while a program has it open for
// output: KSHOLD (tests/vm_vsam/programs) opens JOB.KSDS and PUTs record 060,
// PSHOLD opens the member JOB.PDS(MEM) (also in a root whose volumes folder is
// a link to another disk), or JOB.PS or the member by a hard link to its file
// made outside the data-set root, and PUTs one record; each then waits on
// its WTOR. tavixds load and delete are refused meanwhile, also when the lock
// files were removed under the holder; unload and print read beside it as a
// reading step would, what is committed; and what the program was told is
// written is there after it ends. A member locks by its data set, whatever
// name reaches it.
// Lock files another user planted: a link, a FIFO, a directory or a second
// name of a file at a lock file's name is never followed or locked, for a
// step's output, a define's name and an ENQ (ENQPATH, programs/ here); a lock
// folder that is a dangling link or a file is named with what is there.
// A member of a partitioned data set whose folder was moved to another disk
// and linked back locks by its data set, whichever path reaches it.
// ENQ names never meet data locks: an ENQ spelling the path of a held output
// (ENQPATH) or a define's name (ENQNAME, holding it) waits for nobody.
#include <sys/stat.h>

#include <cstdio>
#include <fstream>
#include <memory>

#include "DataSetStep.h"
#include "HostileInput.h"
#include "support/ProgramRunner.h"

namespace tavix::test {
namespace {

namespace fs = std::filesystem;

const std::string kLoaded = "010 ALPHA\n020 BRAVO\n";

RunResult tavixds(const fs::path& dir, const std::vector<std::string>& args) {
    RunOptions options;
    options.workDir = dir;
    options.env = {{"TAVIX_DSROOT", (dir / "root").string()}};
    return runProgram(builtProgram("tavixds"), args, options);
}

// A program holding a data set open for output, and the data set.
struct Holding {
    std::string program;
    std::string dd;                           // DD name: DSN=...,DISP=OLD
    std::string dataSet;                      // as the DD and tavixds name it
    std::vector<std::string> define;          // tavixds define arguments
    std::string afterwards;                   // its records unloaded once the program ended
                                              // (by its path: the file's first bytes)
    std::string linkedFile;                   // not empty: the DD names a hard link to this file
                                              // of the volume instead
    bool volumesLinked = false;               // the root's volumes folder is a link to {dir}/disk
    bool dataSetLinked = false;               // its folder is moved to {dir}/disk2 and linked back

    // The host path of the link (outside the root, where a step's host path may write).
    static fs::path link(const fs::path& dir) { return dir / "linked.ps"; }
    bool byHostPath() const { return !linkedFile.empty(); }
    std::map<std::string, std::string> dds(const fs::path& dir) const {
        return {{dd, byHostPath() ? link(dir).string() : "DSN=" + dataSet + ",DISP=OLD"}};
    }
};

const Holding kCluster = {"KSHOLD", "KSDS", "JOB.KSDS",
                          {"define", "JOB.KSDS", "--ksds", "--keylen", "3", "--keyoff", "0", "--lrecl", "20"},
                          kLoaded + fixedRecord("060 HELD", 20) + "\n"};
// The step's CLOSE replaces the member that was loaded.
const Holding kMember = {"PSHOLD", "OUT", "JOB.PDS(MEM)",
                         {"define", "JOB.PDS", "--po", "--recfm", "FB", "--lrecl", "20"},
                         fixedRecord("HELD RECORD", 20) + "\n"};
// A sequential data set's file named by a second name, a hard link.
const Holding kHostPath = {"PSHOLD", "OUT", "JOB.PS", {"define", "JOB.PS", "--ps", "--recfm", "FB", "--lrecl", "20"},
                           "HELD RECORD", "JOB.PS"};
// A member's file by a hard link: replacing the link leaves the member, but the data set is held.
const Holding kMemberByHostPath = {"PSHOLD", "OUT", "JOB.PDS(MEM)", kMember.define, "HELD RECORD", "JOB.PDS/MEM"};
// The member in a root whose volumes folder is a link.
const Holding kMemberOnALinkedDisk = {"PSHOLD", "OUT", "JOB.PDS(MEM)", kMember.define, kMember.afterwards, "", true};
// The member of a partitioned data set whose folder is on another disk, linked back.
const Holding kMemberOfALinkedDataSet = {"PSHOLD", "OUT", "JOB.PDS(MEM)", kMember.define, kMember.afterwards, "",
                                         false, true};

// The program holding the data set, from the set-up to the check.
struct Holder {
    std::unique_ptr<DataSetStep> step;
    std::unique_ptr<BackgroundRun> run;
};

void removeLockFiles(const fs::path& dir) {
    for (const auto& file : fs::directory_iterator(dir / "root" / "locks")) fs::remove(file.path());
}

// tavixds <args> while the program holds the data set; with `lockFilesRemoved`
// the lock files are gone before, and a second writer is refused too.
HostileCase whileHeld(std::string name, const Holding& holding, std::vector<std::string> args,
                      const std::string& refused, bool lockFilesRemoved = false) {
    const auto holder = std::make_shared<Holder>();
    HostileCase c{.name = std::move(name), .tool = "tavixds", .args = std::move(args),
                  .files = {{"new.txt", "090 NEW\n"}, {"loaded.txt", kLoaded}}, .status = 255,
                  .message = "tavixds: " + refused + " is locked: in use by another process"};
    c.env = {{"TAVIX_DSROOT", "{dir}/root"}};
    c.setUp = [holder, holding, lockFilesRemoved](const fs::path& dir) {
        if (holding.volumesLinked) {
            fs::create_directories(dir / "disk");
            fs::create_directories(dir / "root");
            fs::create_directory_symlink(dir / "disk", dir / "root/volumes");
        }
        ASSERT_EQ(tavixds(dir, holding.define).status, 0);
        ASSERT_EQ(tavixds(dir, {"load", holding.dataSet, (dir / "loaded.txt").string()}).status, 0);
        if (holding.dataSetLinked) {
            const fs::path folder = dir / "root/volumes/TAVIX1/JOB.PDS";
            fs::create_directories(dir / "disk2");
            fs::rename(folder, dir / "disk2/lib");
            fs::create_directory_symlink(dir / "disk2/lib", folder);
        }
        if (holding.byHostPath())
            fs::create_hard_link(dir / "root/volumes/TAVIX1" / holding.linkedFile, Holding::link(dir));
        holder->step = std::make_unique<DataSetStep>(holding.program);
        holder->run = holder->step->start(holding.dds(dir), {{"TAVIX_DSROOT", (dir / "root").string()}});
        ASSERT_TRUE(holder->run->waitForOutput("HELD", 60));
        if (lockFilesRemoved) removeLockFiles(dir);
    };
    c.check = [holder, holding, lockFilesRemoved](const fs::path& dir) {
        if (lockFilesRemoved) {
            const DataSetStep second(holding.program);
            const RunResult run = second.run(holding.dds(dir), {}, {{"TAVIX_DSROOT", (dir / "root").string()}});
            EXPECT_NE(run.out.find("RC=16\n"), std::string::npos) << run.out << run.err;
        }
        const RunResult ended = holder->run->finish("GO\n");
        EXPECT_NE(ended.out.find("RC=0\n"), std::string::npos) << ended.out << ended.err;
        holder->run.reset();
        holder->step.reset();
        if (holding.byHostPath()) {
            // The host file's record: as the program wrote it, the loaded records gone.
            EXPECT_EQ(readFile(Holding::link(dir)).rfind(holding.afterwards, 0), 0u);
            return;
        }
        const std::string unloaded = (dir / "unloaded.txt").string();
        const RunResult unload = tavixds(dir, {"unload", holding.dataSet, unloaded});
        ASSERT_EQ(unload.status, 0) << unload.err;
        EXPECT_EQ(readFile(unloaded), holding.afterwards);
    };
    return c;
}

// The program of `sourceDir` compiled into `dir`, for vm_runner there.
void compileInto(const fs::path& dir, const std::string& program, const std::string& sourceDir) {
    const DataSetStep compiled(program, sourceDir);
    fs::copy_file(compiled.dir().path() / (program + ".asmo"), dir / (program + ".asmo"));
}

std::string hex(const std::string& bytes) {
    std::string text;
    char digits[3];
    for (const unsigned char byte : bytes) {
        std::snprintf(digits, sizeof digits, "%02X", byte);
        text += digits;
    }
    return text;
}

// What another user puts at a lock file's (or the lock folder's) name, what the
// refusal says of it, and what shows that nothing went through it (none for a
// FIFO or directory).
struct Planted {
    std::string name;
    std::string said;
    std::function<void(const fs::path& lockFile, const fs::path& dir)> plant;
    std::function<void(const fs::path& dir)> untouched;
};

const std::vector<Planted> kPlanted = {
    {"ALink", "is a symbolic link: not used",
     [](const fs::path& lockFile, const fs::path& dir) { fs::create_symlink(dir / "planted", lockFile); },
     [](const fs::path& dir) { EXPECT_FALSE(fs::exists(dir / "planted")); }},
    {"AFifo", "is a FIFO (named pipe): not used",
     [](const fs::path& lockFile, const fs::path&) { ASSERT_EQ(::mkfifo(lockFile.c_str(), 0666), 0); }},
    {"ADirectory", "is a directory: not used",
     [](const fs::path& lockFile, const fs::path&) { fs::create_directory(lockFile); }},
    {"ASecondName", "has 2 names (hard links): not used",
     [](const fs::path& lockFile, const fs::path& dir) {
         std::ofstream(dir / "planted") << "THEIRS";
         fs::create_hard_link(dir / "planted", lockFile);
     },
     [](const fs::path& dir) { EXPECT_EQ(readFile(dir / "planted"), "THEIRS"); }},
};

// Who takes a lock: the tool's run, the set-up before it, and its lock file's
// name in {dir}/root/locks.
struct Locker {
    std::string name;
    HostileCase run;
    std::function<void(const fs::path& dir)> setUp;
    std::function<std::string(const fs::path& dir)> lockFile;
};

const std::map<std::string, std::optional<std::string>> kStepEnv = {
    {"STEPLIB", "{dir}"}, {"TAVIX_DSROOT", "{dir}/root"}, {"TAVIX_HOME", std::nullopt}, {"TAVIX_LOG", std::nullopt}};

const std::vector<Locker> kLockers = {
    {"AStepsOutput",
     [] {
         HostileCase step{.tool = "vm_runner", .args = {"PSHOLD"}, .status = 16, .env = kStepEnv};
         step.env["DD_OUT"] = "DSN=JOB.PS";
         return step;
     }(),
     [](const fs::path& dir) {
         ASSERT_EQ(tavixds(dir, {"define", "JOB.PS", "--ps", "--recfm", "FB", "--lrecl", "20"}).status, 0);
         compileInto(dir, "PSHOLD", TAVIX_DATASET_PROGRAMS);
     },
     [](const fs::path& dir) { return "data-" + hex(fs::canonical(dir / "root/volumes/TAVIX1/JOB.PS").string()); }},
    {"ADefinesName",
     {.tool = "tavixds", .args = {"define", "X.Y", "--ps", "--recfm", "FB", "--lrecl", "80"},
      .env = {{"TAVIX_DSROOT", "{dir}/root"}}},
     [](const fs::path& dir) { fs::create_directories(dir / "root/locks"); },
     [](const fs::path&) { return "name-" + hex("X.Y"); }},
    {"AnEnq",
     // An ENQ that cannot be granted ends the step by ABEND S738.
     {.tool = "vm_runner", .args = {"ENQPATH", "--param-text", "TAVIXQ  RESOURCE.ONE "}, .status = 0x738 & 0xFF,
      .env = kStepEnv},
     [](const fs::path& dir) {
         fs::create_directories(dir / "root/locks");
         compileInto(dir, "ENQPATH", TAVIX_HOSTILE_PROGRAMS);
     },
     [](const fs::path&) { return std::string("enq"); }},
};

// What is at <root>/locks instead of a folder (a disk not mounted, a file).
const std::vector<Planted> kLockFolders = {
    {"ADanglingLink", "no lock folder: {dir}/root/locks is a symbolic link to {dir}/unmounted, which does not exist",
     [](const fs::path& locks, const fs::path& dir) { fs::create_directory_symlink(dir / "unmounted", locks); },
     [](const fs::path& dir) { EXPECT_FALSE(fs::exists(dir / "unmounted")); }},
    {"ARegularFile", "no lock folder: {dir}/root/locks is a regular file",
     [](const fs::path& locks, const fs::path&) { std::ofstream(locks) << "THEIRS"; },
     [](const fs::path& dir) { EXPECT_EQ(readFile(dir / "root/locks"), "THEIRS"); }},
};

// Where a thing is planted: at a locker's lock file's name, or at the lock folder's.
enum class PlantedAt { LockFile, LockFolder };

// Each locker with each thing planted: refused, naming the place and what is
// there, and nothing made through it.
std::vector<HostileCase> plantedCases(PlantedAt at, const std::vector<Planted>& things) {
    std::vector<HostileCase> cases;
    for (const Locker& locker : kLockers) {
        for (const Planted& planted : things) {
            HostileCase c = locker.run;
            c.name = (at == PlantedAt::LockFile ? "LockFileOf" : "LockFolderOf") + locker.name + "Is" + planted.name;
            c.message = planted.said;
            c.setUp = [locker, planted, at](const fs::path& dir) {
                locker.setUp(dir);
                fs::path place = dir / "root/locks";
                if (at == PlantedAt::LockFolder)
                    fs::remove_all(place);
                else
                    place /= locker.lockFile(dir);
                planted.plant(place, dir);
            };
            c.check = planted.untouched;
            cases.push_back(std::move(c));
        }
    }
    return cases;
}

// `holder` (a program of `sourceDir` with its DDs) holds its lock; then the
// case's tool runs, and once it ended the holder ends with RC 0.
HostileCase besideHolder(HostileCase c, const std::string& holder, const std::string& sourceDir,
                         std::map<std::string, std::string> dds, std::function<void(const fs::path&)> before) {
    const auto held = std::make_shared<Holder>();
    c.setUp = [held, holder, sourceDir, dds, before](const fs::path& dir) {
        ASSERT_EQ(fs::canonical(dir), dir) << "the ENQ spells the root's path as it is";
        before(dir);
        held->step = std::make_unique<DataSetStep>(holder, sourceDir);
        held->run = held->step->start(dds, {{"TAVIX_DSROOT", (dir / "root").string()}});
        ASSERT_TRUE(held->run->waitForOutput("HELD", 60));
    };
    c.check = [held](const fs::path&) {
        const RunResult ended = held->run->finish("GO\n");
        EXPECT_NE(ended.out.find("RC=0\n"), std::string::npos) << ended.out << ended.err;
        held->run.reset();
        held->step.reset();
    };
    return c;
}

// tavixds <args> while the program holds the data set: it goes ahead, saying
// `message`, and out.txt then holds `output` (nothing when it is not made).
HostileCase readWhileHeld(std::string name, const Holding& holding, std::vector<std::string> args,
                          const std::string& message, const std::string& output) {
    HostileCase c = whileHeld(std::move(name), holding, std::move(args), "");
    c.status = 0;
    c.message = message;
    c.check = [output, afterwards = c.check](const fs::path& dir) {
        EXPECT_EQ(fs::exists(dir / "out.txt") ? readFile(dir / "out.txt") : "", output);
        afterwards(dir);
    };
    return c;
}

const std::vector<HostileCase> kEnqCases = {
    besideHolder({.name = "AnEnqSpellingTheRootPathOfAHeldOutputTakesALockOfItsOwn", .tool = "vm_runner",
                  .args = {"ENQPATH", "--param-text", "{dir}/root/volumes/TAVIX1/JOB.PS "}, .status = 0,
                  .message = "RC=0", .env = kStepEnv},
                 "PSHOLD", TAVIX_DATASET_PROGRAMS, {{"OUT", "DSN=JOB.PS"}},
                 [](const fs::path& dir) {
                     ASSERT_EQ(tavixds(dir, {"define", "JOB.PS", "--ps", "--recfm", "FB", "--lrecl", "20"}).status,
                               0);
                     compileInto(dir, "ENQPATH", TAVIX_HOSTILE_PROGRAMS);
                 }),
    besideHolder({.name = "AnEnqOfTheWordsOfADefinesNameDoesNotStallTheDefine", .tool = "tavixds",
                  .args = {"define", "X.Y", "--ps", "--recfm", "FB", "--lrecl", "80"}, .status = 0,
                  .env = {{"TAVIX_DSROOT", "{dir}/root"}}},
                 "ENQNAME", TAVIX_HOSTILE_PROGRAMS, {}, [](const fs::path&) {}),
};

// The loaded records of a member (FB 20), unloaded.
const std::string kLoadedMember = fixedRecord("010 ALPHA", 20) + "\n" + fixedRecord("020 BRAVO", 20) + "\n";

const std::vector<HostileCase> kLockCases = {
    whileHeld("LoadOfAClusterAProgramHoldsIsRefused", kCluster, {"load", "JOB.KSDS", "{dir}/new.txt"}, "JOB.KSDS"),
    whileHeld("DeleteOfAClusterAProgramHoldsIsRefused", kCluster, {"delete", "JOB.KSDS"}, "JOB.KSDS"),
    // Each request of the cluster's writer is committed when it returns: its record is read too.
    readWhileHeld("UnloadOfAClusterAProgramHoldsReadsItsRecords", kCluster, {"unload", "JOB.KSDS", "{dir}/out.txt"}, "",
                  kCluster.afterwards),
    whileHeld("LoadOfAHeldClusterIsRefusedWhenTheLockFilesAreGone", kCluster, {"load", "JOB.KSDS", "{dir}/new.txt"},
              "JOB.KSDS", true),
    whileHeld("LoadOfAMemberAProgramHoldsIsRefused", kMember, {"load", "JOB.PDS(MEM)", "{dir}/new.txt"},
              "JOB.PDS(MEM)"),
    readWhileHeld("UnloadOfAMemberAProgramHoldsReadsItsCommittedRecords", kMember,
                  {"unload", "JOB.PDS(MEM)", "{dir}/out.txt"}, "", kLoadedMember),
    readWhileHeld("PrintOfAMemberAProgramHoldsShowsItsCommittedRecords", kMember, {"print", "JOB.PDS(MEM)"},
                  "       2 |020 BRAVO           |", ""),
    whileHeld("DeleteOfAPartitionedDataSetWhoseMemberAProgramHoldsIsRefused", kMember, {"delete", "JOB.PDS"},
              "JOB.PDS"),
    whileHeld("LoadOfAHeldMemberIsRefusedWhenTheLockFilesAreGone", kMember, {"load", "JOB.PDS(MEM)", "{dir}/new.txt"},
              "JOB.PDS(MEM)", true),
    whileHeld("LoadOfADataSetAProgramHoldsByItsPathIsRefused", kHostPath, {"load", "JOB.PS", "{dir}/new.txt"},
              "JOB.PS"),
    whileHeld("LoadOfADataSetHeldByItsPathIsRefusedWhenTheLockFilesAreGone", kHostPath,
              {"load", "JOB.PS", "{dir}/new.txt"}, "JOB.PS", true),
    whileHeld("LoadOfAnotherMemberOfAPartitionedDataSetHeldByAHardLinkIsRefused", kMemberByHostPath,
              {"load", "JOB.PDS(OTHER)", "{dir}/new.txt"}, "JOB.PDS(OTHER)"),
    whileHeld("LoadOfAnotherMemberOnALinkedVolumesFolderIsRefused", kMemberOnALinkedDisk,
              {"load", "JOB.PDS(OTHER)", "{dir}/new.txt"}, "JOB.PDS(OTHER)"),
    whileHeld("LoadOfAnotherMemberOfALinkedPartitionedDataSetIsRefused", kMemberOfALinkedDataSet,
              {"load", "JOB.PDS(OTHER)", "{dir}/new.txt"}, "JOB.PDS(OTHER)"),
};

} // namespace

TAVIX_HOSTILE_CASES(Lock, kLockCases);
TAVIX_HOSTILE_CASES(PlantedLockFile, plantedCases(PlantedAt::LockFile, kPlanted));
TAVIX_HOSTILE_CASES(PlantedLockFolder, plantedCases(PlantedAt::LockFolder, kLockFolders));
TAVIX_HOSTILE_CASES(EnqName, kEnqCases);

} // namespace tavix::test
