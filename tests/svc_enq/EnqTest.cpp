// ENQ and DEQ between processes: this test holds a resource through the host's
// lock service while a step asks for it. An ENQ returns only holding its
// resource: ENQCOUNT's read, add 1 and rewrite of a counter keeps every update
// among steps of two users, and an ENQ that cannot be granted ends the step by
// an ABEND. A resource is every byte of its names, a task holds it once, and
// however many are named they share one lock file.
#include <grp.h>
#include <gtest/gtest.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <set>
#include <thread>

#include "DataSetStep.h"
#include "host/Brim.h"
#include "support/BackgroundRun.h"
#include "support/OtherUsers.h"
#include "support/ResourceProbe.h"
#include "support/VmRunnerRun.h"

namespace tavix::test {
namespace {

namespace fs = std::filesystem;

// The lock record the ENQHOLD and ENQSHR programs ask for.
brim_lock_record resourceOne(int type) { return resourceRecord("TAVIXQ", "RESOURCE.ONE", type); }

class HeldResource {
public:
    HeldResource(const DataSetStep& step, const brim_lock_record& record) : record_(record) {
        setenv("TAVIX_DSROOT", step.root().c_str(), 1);
        EXPECT_EQ(brim_lock_all(getpid(), 1, &record_, -2, 0), 0);
    }
    void release() {
        if (held_) {
            EXPECT_EQ(brim_unlock(&record_, getpid(), record_.lock_type), 0);
        }
        held_ = false;
    }
    ~HeldResource() {
        release();
        unsetenv("TAVIX_DSROOT");
    }

private:
    brim_lock_record record_;
    bool held_ = true;
};

TEST(EnqContention, ExclusiveRequestWaitsUntilTheHolderReleases) {
    DataSetStep step("ENQHOLD");
    HeldResource held(step, resourceOne(BRIM_EXCLUSIVE));
    std::atomic<bool> finished{false};
    RunResult run;
    std::thread waiter([&] {
        run = step.run({});
        finished = true;
    });
    std::this_thread::sleep_for(std::chrono::seconds(2));
    EXPECT_FALSE(finished) << "the step did not wait for the exclusive holder";
    held.release();
    waiter.join();
    EXPECT_EQ(run.status, 0) << run.out << run.err;
}

TEST(EnqContention, SharedRequestDoesNotWaitForASharedHolder) {
    DataSetStep step("ENQSHR");
    HeldResource held(step, resourceOne(BRIM_SHARED));
    const RunResult run = step.run({});
    EXPECT_FALSE(run.timedOut);
    EXPECT_EQ(run.status, 0) << run.out << run.err;
}

// A resource a step's DEQ released is the next step's while the first still runs
// (ENQDEQW waits for a reply after its DEQ): its ENQ is granted, it does not wait.
TEST(EnqContention, ReleasedResourceIsFreeForTheNextStep) {
    const DataSetStep released("ENQDEQW");
    const DataSetStep next("ENQHOLD");
    const std::unique_ptr<BackgroundRun> first = released.start({});
    ASSERT_TRUE(first->waitForOutput("RELEASED", 60));
    const RunResult run = next.run({}, {}, {{"TAVIX_DSROOT", released.root()}});
    EXPECT_FALSE(run.timedOut) << "the next step waited for a resource the DEQ released";
    EXPECT_EQ(run.status, 0) << run.out << run.err;
    EXPECT_TRUE(first->running()) << "the first step ended before the next one took the resource";
    const RunResult ended = first->finish("GO\n");
    EXPECT_EQ(ended.status, 0) << ended.out << ended.err;
}

// The system ABENDs that end a step after a line naming the resource: X'738',
// a request the system cannot grant or serve; X'138', an ENQ of a resource
// the task holds already; X'130', a DEQ of a resource the task does not hold.
constexpr uint32_t kNotServed = 0x738;
constexpr uint32_t kHeldAlready = 0x138;
constexpr uint32_t kNotHeld = 0x130;

void expectAbend(const RunResult& run, const std::string& line, uint32_t code = kNotServed) {
    EXPECT_EQ(run.status, static_cast<int>(code & 0xFF)) << run.out << run.err;
    const std::size_t said = run.out.find(line + "\n");
    EXPECT_NE(said, std::string::npos) << run.out << run.err;
    char abend[16];
    std::snprintf(abend, sizeof abend, "- ABEND=S%03X", code);
    EXPECT_NE(run.out.find(abend, said), std::string::npos) << run.out << run.err;
}

// A resource is every byte of its RNAME: the binary RNAMEs F'1' and F'2'
// (X'00000001', X'00000002') are two resources, the step's ENQ of F'2' is
// granted while this test holds F'1'.
TEST(EnqNames, EveryByteOfTheRnameNamesTheResource) {
    DataSetStep step("ENQBIN");
    HeldResource held(step, resourceRecord("BINQ", std::string("\0\0\0\1", 4), BRIM_EXCLUSIVE));
    const RunResult run = step.run({});
    EXPECT_FALSE(run.timedOut) << "F'2' waited for F'1'";
    EXPECT_EQ(run.status, 0) << run.out << run.err;
}

// A second ENQ of a resource the step holds, whatever the controls, ends the
// step by ABEND S138 after a line naming the resource; the LOG record put
// before is kept. The resource of a length in a register (ENQREG), or of 255
// bytes (ENQLONG), is every byte of that length.
TEST(EnqNames, AnEnqOfAResourceTheTaskHoldsEndsTheStepByAbendS138) {
    struct Case {
        const char* program;
        std::string controls;  // ENQAGAIN's parameter
        std::string line;
    };
    const std::string counter = "TAVIX: ENQ TESTQ COUNTER: held already by this task under ";
    const Case cases[] = {
        {"ENQAGAIN", "SE", counter + "shared control"},
        {"ENQAGAIN", "ES", counter + "exclusive control"},
        {"ENQAGAIN", "EE", counter + "exclusive control"},
        {"ENQAGAIN", "SS", counter + "shared control"},
        {"ENQREG", "", counter + "exclusive control"},
        {"ENQLONG", "",
         "TAVIX: ENQ TAVIXQ " + std::string(255, 'R') + ": held already by this task under exclusive control"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.program + (" " + c.controls));
        DataSetStep step(c.program);
        const std::vector<std::string> args =
            c.controls.empty() ? std::vector<std::string>{} : std::vector<std::string>{"--param-text", c.controls};
        const RunResult run = step.run({{"LOG", step.hostFile("log.txt")}}, args);
        expectAbend(run, c.line, kHeldAlready);
        if (!c.controls.empty()) {
            EXPECT_EQ(step.read("log.txt").rfind("STARTED", 0), 0u);
        }
    }
}

// A list of the mainframe's layout asking for what the system does not serve,
// each bit set in the list itself (ENQBITS: the parameter gives bytes 0 and
// 2), ends the step with a line naming the request, the LOG record put before
// kept, never returning as if the bit were absent.
TEST(EnqRequests, OptionBitsTheSystemDoesNotServeEndTheStepNamingTheRequest) {
    const std::pair<std::string, std::string> cases[] = {
        {"E0003", "ENQ TESTQ COUNTER: RET=USE (BYTE 2 X'03')"},
        {"E0007", "ENQ TESTQ COUNTER: RET=TEST (BYTE 2 X'07')"},
        {"E0001", "ENQ TESTQ COUNTER: RET=HAVE (BYTE 2 X'01')"},
        {"E0002", "ENQ TESTQ COUNTER: RET=CHNG (BYTE 2 X'02')"},
        {"D0001", "DEQ TESTQ COUNTER: RET=HAVE (BYTE 2 X'01')"},
        {"E0010", "ENQ TESTQ COUNTER: ECB= (BYTE 2 X'10')"},
        {"E0020", "ENQ TESTQ COUNTER: SMC=STEP (BYTE 2 X'20')"},
        {"E0100", "ENQ TESTQ COUNTER: TCB= (BYTE 0 X'81')"},
        {"D0100", "DEQ TESTQ COUNTER: TCB= (BYTE 0 X'81')"},
        {"E0800", "ENQ TESTQ COUNTER: MASID= (BYTE 0 X'88')"},
    };
    DataSetStep step("ENQBITS");
    for (const auto& [parameter, request] : cases) {
        SCOPED_TRACE(parameter);
        const RunResult run = step.run({{"LOG", step.hostFile("log.txt")}}, {"--param-text", parameter});
        expectAbend(run, "TAVIX: " + request + " IS NOT SERVED, REQUEST REFUSED");
        EXPECT_EQ(step.read("log.txt").rfind("STARTED", 0), 0u);
    }
}

// A DEQ of a resource the task does not hold ends the step by ABEND S130
// after a line naming it, the LOG record put before kept; when another
// process holds it, that holder keeps it.
TEST(EnqRequests, ADeqOfAResourceTheTaskDoesNotHoldEndsTheStepByAbendS130) {
    DataSetStep step("ENQBITS");
    for (const bool heldElsewhere : {false, true}) {
        SCOPED_TRACE(heldElsewhere ? "held by this test" : "held by none");
        const brim_lock_record counter = resourceRecord("TESTQ", "COUNTER", BRIM_EXCLUSIVE);
        std::unique_ptr<HeldResource> held;
        if (heldElsewhere) held = std::make_unique<HeldResource>(step, counter);
        const RunResult run = step.run({{"LOG", step.hostFile("log.txt")}}, {"--param-text", "D0000"});
        expectAbend(run, "TAVIX: DEQ TESTQ COUNTER: not held by this task", kNotHeld);
        EXPECT_EQ(step.read("log.txt").rfind("STARTED", 0), 0u);
        if (held) {
            EXPECT_FALSE(anotherProcessIsGranted(counter)) << "the step's DEQ released this test's resource";
        }
    }
}

// A DEQ releases its resource at once, while the step goes on, and only it:
// ENQTWO holds FIRST and SECOND, releases FIRST and waits for a reply. Another
// process is granted FIRST then, and SECOND only after the step's end.
TEST(EnqRequests, ADeqReleasesItsResourceAloneWhileTheStepRuns) {
    DataSetStep step("ENQTWO");
    setenv("TAVIX_DSROOT", step.root().c_str(), 1);
    const brim_lock_record first = resourceRecord("TESTQ", "FIRST", BRIM_EXCLUSIVE);
    const brim_lock_record second = resourceRecord("TESTQ", "SECOND", BRIM_EXCLUSIVE);
    const std::unique_ptr<BackgroundRun> run = step.start({});
    ASSERT_TRUE(run->waitForOutput("HOLDING", 60));
    EXPECT_TRUE(anotherProcessIsGranted(first)) << "the DEQ did not release FIRST while the step runs";
    EXPECT_FALSE(anotherProcessIsGranted(second)) << "the DEQ of FIRST released SECOND too";
    const RunResult ended = run->finish("GO\n");
    EXPECT_EQ(ended.status, 0) << ended.out << ended.err;
    EXPECT_TRUE(anotherProcessIsGranted(second));
    unsetenv("TAVIX_DSROOT");
}

// However many resources are named, the root keeps one lock file for them.
TEST(EnqLockFiles, TwentyThousandResourcesLeaveOneLockFile) {
    DataSetStep step("ENQMANY");
    const RunResult run = step.run({});
    EXPECT_EQ(run.status, 0) << run.out << run.err;
    std::set<std::string> files;
    for (const auto& file : fs::directory_iterator(fs::path(step.root()) / "locks"))
        files.insert(file.path().filename().string());
    EXPECT_EQ(files, std::set<std::string>{"enq"});
}

// What leaves an ENQ's lock unusable, and the cause its line gives.
struct UnusableLock {
    const char* name;
    std::function<void(const fs::path& root, const fs::path& lockFile)> make;
    std::string cause;
    bool lockFolderUsable = true;  // else a host file cannot be written either: LOG goes to SYSOUT
};

// The lock file of every ENQ resource, in the root's locks folder.
fs::path resourceLockFile(const fs::path& root) { return root / "locks" / "enq"; }

// An ENQ that cannot be granted never returns: the step ends by an ABEND at
// its first ENQ, the counter as it was, the LOG record put before kept.
TEST(EnqRefused, AnUnusableLockEndsTheStepByAnAbendNamingTheResourceAndTheCause) {
    const UnusableLock unusable[] = {
        {"a FIFO at the lock file's name",
         [](const fs::path& root, const fs::path& lockFile) {
             fs::create_directories(root / "locks");
             ASSERT_EQ(::mkfifo(lockFile.c_str(), 0666), 0);
         },
         "is a FIFO (named pipe): not used"},
        {"a directory at the lock file's name",
         [](const fs::path&, const fs::path& lockFile) { fs::create_directories(lockFile); },
         "is a directory: not used"},
        {"a regular file at the locks folder's name",
         [](const fs::path& root, const fs::path&) { std::ofstream(root / "locks") << "NOT A FOLDER"; },
         "no lock folder: ", false},
    };
    for (const UnusableLock& lock : unusable) {
        SCOPED_TRACE(lock.name);
        DataSetStep step("ENQCOUNT");
        const fs::path lockFile = resourceLockFile(step.root());
        lock.make(step.root(), lockFile);
        const std::string log = lock.lockFolderUsable ? step.hostFile("log.txt") : "SYSOUT=*";
        const RunResult run =
            step.run({{"LOG", log}, {"COUNTER", step.hostFile("counter.dat", "00000041") + ",RECFM=FB,LRECL=8"}});
        const std::size_t line = run.out.find("TAVIX: ENQ TESTQ COUNTER: ");
        ASSERT_NE(line, std::string::npos) << run.out << run.err;
        expectAbend(run, run.out.substr(line, run.out.find('\n', line) - line));
        EXPECT_NE(run.out.find(lock.cause, line), std::string::npos) << run.out;
        EXPECT_EQ(step.read("counter.dat"), "00000041");
        const std::string logged = lock.lockFolderUsable ? step.read("log.txt") : run.out.substr(0, line);
        EXPECT_EQ(logged.rfind("STARTED", 0), 0u) << logged;
    }
}

constexpr gid_t kTeamGroup = 65534;
// Two users of the team's group: daemon by a further group, nobody by its own.
const User kTeam[] = {kDaemon, kNobody};

// Makes `path` the team's folder: group kTeamGroup, setgid, group-writable.
void teamFolder(const fs::path& path) {
    fs::create_directories(path);
    ASSERT_EQ(::chown(path.c_str(), 0, kTeamGroup), 0);
    ASSERT_EQ(::chmod(path.c_str(), 02775), 0);
}

// Makes the file `path` one of the team's: owner `uid`, group kTeamGroup, `mode`.
void teamFile(const fs::path& path, uid_t uid, mode_t mode) {
    std::ofstream(path).flush();
    ASSERT_EQ(::chown(path.c_str(), uid, kTeamGroup), 0);
    ASSERT_EQ(::chmod(path.c_str(), mode), 0);
}

// The step's folder (and its root) open to other users to read and search.
void openStepFolder(const DataSetStep& step) {
    fs::permissions(step.dir().path(), fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
                                           fs::perms::others_read | fs::perms::others_exec);
}

// Two users of one group share a root at the usual umask 022: 16 steps, 8
// each, each adding 1 twenty times to a counter under ENQ, keep every update
// and end with RC 0: the ENQ lock file the first one makes takes the root's
// group and modes, whatever the umask.
TEST(EnqSharedRoot, TwoUsersOfOneGroupKeepEveryUpdate) {
    if (::geteuid() != 0) GTEST_SKIP() << "needs root to run steps as two users";
    const std::string setpriv = findInPath("setpriv");
    if (setpriv.empty()) GTEST_SKIP() << "needs setpriv";
    DataSetStep step("ENQCOUNT");
    const fs::path dir = step.dir().path();
    openStepFolder(step);
    // The root as the team sets it up; the counter in a folder of theirs.
    teamFolder(step.root());
    teamFolder(dir / "team");
    const fs::path counter = dir / "team" / "counter.dat";
    std::ofstream(counter) << "00000000";
    ASSERT_EQ(::chown(counter.c_str(), 0, kTeamGroup), 0);
    ASSERT_EQ(::chmod(counter.c_str(), 0664), 0);

    RunOptions options = vmRunnerOptions(dir.string(), {{"TAVIX_DSROOT", step.root()},
                                                        {"DD_LOG", "DUMMY"},
                                                        {"DD_COUNTER", counter.string() + ",RECFM=FB,LRECL=8"}});
    options.timeoutSeconds = 300;
    const mode_t umask = ::umask(022);
    std::vector<std::unique_ptr<BackgroundRun>> runs;
    for (int i = 0; i < 16; ++i) {
        const User& user = kTeam[i % 2];
        const fs::path outputs = dir / ("run" + std::to_string(i));
        fs::create_directory(outputs);
        runs.push_back(std::make_unique<BackgroundRun>(setpriv, asUser(user, {"ENQCOUNT"}), options, outputs));
    }
    ::umask(umask);
    for (auto& run : runs) {
        const RunResult ended = run->finish("", options.timeoutSeconds);
        EXPECT_EQ(ended.status, 0) << ended.out << ended.err;
    }
    EXPECT_EQ(readFile(counter), "00000320");
}

// The ENQ lock file of a shared root that this user may only read serves
// shared control; exclusive control ends the step by an ABEND whose line
// names the file and the cause.
TEST(EnqSharedRoot, ALockFileThisUserMayOnlyReadServesSharedControlAlone) {
    if (const std::string why = othersCannotRun(); !why.empty()) GTEST_SKIP() << why;
    const DataSetStep shared("ENQSHR");
    const DataSetStep exclusive("ENQHOLD");
    openStepFolder(shared);
    openStepFolder(exclusive);
    const fs::path root = shared.root();
    teamFolder(root);
    teamFolder(root / "locks");
    teamFile(resourceLockFile(root), kDaemon.uid, 0644);
    const auto runAsNobody = [&](const DataSetStep& step) {
        return runProgram(findInPath("setpriv"), asUser(kNobody, {step.program()}),
                          vmRunnerOptions(step.dir().path().string(), {{"TAVIX_DSROOT", root.string()}}));
    };
    const RunResult granted = runAsNobody(shared);
    EXPECT_EQ(granted.status, 0) << granted.out << granted.err;
    const std::string r = root.string();
    const std::string owner = ::getpwuid(kDaemon.uid)->pw_name;
    const std::string group = ::getgrgid(kTeamGroup)->gr_name;
    expectAbend(runAsNobody(exclusive),
                "TAVIX: ENQ TAVIXQ RESOURCE.ONE: lock file " + resourceLockFile(root).string() +
                    " may not be written by this user: exclusive control needs write access to it: Permission "
                    "denied (owner " + owner + ", group " + group + ", mode 0644); the root " + r +
                    " is shared by its group: what was made in it before is shared when its owner gives it the "
                    "group (chgrp -R " + group + " " + r + "; chmod -R g+rwX " + r +
                    ") and makes every folder of it setgid (find " + r + " -type d -exec chmod g+s {} +)");
}

} // namespace
} // namespace tavix::test
