// Locks between processes: data sets open for output, and ENQ resources.
#include <grp.h>
#include <sched.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "HostIoTest.h"
#include "common/files/DataSetMark.h"
#include "host/Brim.h"
#include "host/DataSetRoot.h"
#include "host/LockFile.h"
#include "support/ChildProcess.h"
#include "support/ResourceProbe.h"

namespace tavix::test {
namespace {

// A child process that runs `hold`, tells the parent, and ends (releasing
// what it held) when the parent says so.
class Holder {
public:
    explicit Holder(const std::function<bool()>& hold) {
        if (pipe(ready_) != 0 || pipe(release_) != 0) return;
        host::resetProcessCatalog();  // no catalog connection crosses the fork
        pid_ = fork();
        if (pid_ == 0) {
            const char answer = hold() ? 'y' : 'n';
            (void)::write(ready_[1], &answer, 1);
            char go;
            (void)::read(release_[0], &go, 1);
            std::exit(0);
        }
        char answer = 'n';
        held_ = ::read(ready_[0], &answer, 1) == 1 && answer == 'y';
    }
    ~Holder() { release(); }
    bool held() const { return held_; }
    void release() {
        if (pid_ <= 0) return;
        const char go = 'g';
        (void)::write(release_[1], &go, 1);
        int status = 0;
        waitpid(pid_, &status, 0);
        pid_ = -1;
    }

private:
    int ready_[2] = {-1, -1};
    int release_[2] = {-1, -1};
    pid_t pid_ = -1;
    bool held_ = false;
};

using Locks = HostIoTest;

brim_lock_record lockRecord(const char* qname, const char* rname, int type) {
    brim_lock_record record{};
    std::memcpy(record.qname, qname, std::strlen(qname));
    record.rname_length = static_cast<unsigned char>(std::strlen(rname));
    std::memcpy(record.rname, rname, record.rname_length);
    record.lock_type = type;
    return record;
}

// Every path of a data object locks by one name: a member and any path
// inside a data set by the data set, a link by what it names.
TEST_F(Locks, EveryPathOfADataSetLocksByOneName) {
    const std::string volume = rootPath() + "/volumes/TAVIX1/";
    std::filesystem::create_directories(volume + "A.PO");
    std::filesystem::create_symlink(volume + "A.PO", root_.path() / "link");
    const std::pair<std::string, std::string> cases[] = {
        {volume + "A.PO", volume + "A.PO"},
        {volume + "A.PO/MEM", volume + "A.PO"},
        {volume + "A.PO/../A.PO/./MEM", volume + "A.PO"},
        {rootPath() + "/link/MEM", volume + "A.PO"},
        {volume + "A.PS", volume + "A.PS"},
        {volume, rootPath() + "/volumes/TAVIX1"},
        {rootPath() + "/catalog.db", rootPath() + "/catalog.db"},
        {"/no/such/place/FILE", "/no/such/place/FILE"},
    };
    for (const auto& [path, name] : cases) EXPECT_EQ(host::lockName(path), name) << path;
}

// The root's volumes folder and a volume folder may be links to other disks,
// and a data set's file may have another name outside the root (a hard link):
// every name still locks by the data set, spelled from the root's own path.
TEST_F(Locks, EveryNameOfADataSetOnAnotherDiskLocksByOneName) {
    namespace fs = std::filesystem;
    const fs::path disk = files_.path() / "disk";
    fs::create_directories(disk / "TAVIX1/A.PO");
    fs::create_directories(files_.path() / "disk2/A.PS");
    fs::create_directory_symlink(disk, root_.path() / "volumes");
    fs::create_directory_symlink(files_.path() / "disk2", disk / "TAVIX2");
    files_.write("disk/TAVIX1/A.PO/MEM", "MEMBER");
    files_.write("disk/TAVIX1/A.PS", "DATA");
    files_.write("alone.txt", "ALONE");
    fs::create_hard_link(disk / "TAVIX1/A.PO/MEM", files_.path() / "member.link");
    fs::create_hard_link(disk / "TAVIX1/A.PS", files_.path() / "ps.link");
    // A partitioned data set's folder and a data set's file on a third disk, linked back.
    files_.write("disk3/lib/MEM", "MEMBER");
    files_.write("disk3/ps", "DATA");
    fs::create_directory_symlink(files_.path() / "disk3/lib", disk / "TAVIX1/B.PO");
    fs::create_symlink(files_.path() / "disk3/ps", disk / "TAVIX1/B.PS");
    const std::string volume = rootPath() + "/volumes/TAVIX1/";
    // Marked as the data-set layer marks what it makes and opens.
    for (const char* data : {"A.PO", "A.PO/MEM", "A.PS", "B.PO", "B.PS"}) markDataSetData(volume + data);
    const std::pair<std::string, std::string> cases[] = {
        {(files_.path() / "disk3/lib/MEM").string(), volume + "B.PO"},
        {(files_.path() / "disk3/lib/NEW").string(), volume + "B.PO"},
        {volume + "B.PO/NEW", volume + "B.PO"},
        {(files_.path() / "disk3/ps").string(), volume + "B.PS"},
        {volume + "B.PS", volume + "B.PS"},
        {volume + "A.PO/MEM", volume + "A.PO"},
        {(disk / "TAVIX1/A.PO/MEM").string(), volume + "A.PO"},
        {(disk / "TAVIX1/A.PO/NEW").string(), volume + "A.PO"},
        {(files_.path() / "member.link").string(), volume + "A.PO"},
        {(files_.path() / "ps.link").string(), volume + "A.PS"},
        {(files_.path() / "disk2/A.PS/MEM").string(), rootPath() + "/volumes/TAVIX2/A.PS"},
        {(files_.path() / "alone.txt").string(), (files_.path() / "alone.txt").string()},
    };
    for (const auto& [path, name] : cases) EXPECT_EQ(host::lockName(path), name) << path;
}

// A volume folder bind-mounted elsewhere (in a child's mount namespace) is that
// folder: what lies in it locks by its name under the root.
TEST_F(Locks, EveryNameThroughABindMountLocksByTheDataSet) {
    namespace fs = std::filesystem;
    const std::string volume = rootPath() + "/volumes/TAVIX1";
    fs::create_directories(volume + "/A.PO");
    root_.write("volumes/TAVIX1/A.PS", "DATA");
    const std::string bind = (files_.path() / "bind").string();
    fs::create_directory(bind);
    const ChildResult child = runInChild([&] {
        if (unshare(CLONE_NEWNS) != 0 || mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0 ||
            mount(volume.c_str(), bind.c_str(), nullptr, MS_BIND, nullptr) != 0)
            std::_Exit(77);
        for (const char* name : {"/A.PS", "/A.PO/MEM", "/NEW.DS", ""})
            std::printf("%s\n", host::lockName(bind + name).c_str());
    });
    if (child.status == 77) GTEST_SKIP() << "needs to bind-mount a folder";
    EXPECT_EQ(child.output, volume + "/A.PS\n" + volume + "/A.PO\n" + volume + "/NEW.DS\n" + volume + "\n");
}

// Users of one group share a root (setgid, group-writable, as an administrator
// makes it): a lock file one made under umask 022 (0664 as the folder gives,
// the group's) locks the other out while held, and is locked by the other,
// never made anew, once released, also when the other may not write it; for a
// data set and for an ENQ.
TEST_F(Locks, UsersOfOneGroupShareLockFilesWhateverTheirUmask) {
    namespace fs = std::filesystem;
    if (geteuid() != 0) GTEST_SKIP() << "needs root to lock as two users";
    constexpr gid_t kGroup = 65534;
    const auto groupFolder = [](const fs::path& folder) {
        ASSERT_EQ(chown(folder.c_str(), 0, kGroup), 0);
        fs::permissions(folder, fs::perms::set_gid | fs::perms::owner_all | fs::perms::group_all |
                                    fs::perms::others_read | fs::perms::others_exec);
    };
    const mode_t umask = ::umask(022);  // the data set readable by the group
    groupFolder(root_.path());
    fs::create_directory(root_.path() / "locks");
    groupFolder(root_.path() / "locks");
    const std::string data = define("PAY.SHARED", "PS", "FB", 4);
    ::umask(umask);
    const brim_lock_record enq = lockRecord("SHARED", "RESOURCE", BRIM_EXCLUSIVE);
    // In a child: becomes `uid` of the group, umask 022.
    const auto become = [](uid_t uid) {
        ::umask(022);
        return setgroups(0, nullptr) == 0 && setgid(kGroup) == 0 && setuid(uid) == 0;
    };
    // In a child: `uid` takes both locks, and ends 0 when each gives `expected`.
    const auto lockAs = [&](uid_t uid, int expected) {
        return runInChild([&] {
            std::string failure;
            const int dataLock = become(uid) ? host::lockData(data, host::LockMode::Exclusive, failure) : -99;
            const int enqLock = brim_lock_all(getpid(), 1, &enq, 0, 0);
            std::printf("data %d (%s), enq %d\n", dataLock, failure.c_str(), enqLock);
            std::fflush(stdout);
            std::_Exit((dataLock >= 0 ? 0 : dataLock) == expected && enqLock == expected ? 0 : 1);
        });
    };
    {
        Holder first([&] {
            std::string failure;
            return become(1) && host::lockData(data, host::LockMode::Exclusive, failure) >= 0 &&
                   brim_lock_all(getpid(), 1, &enq, 0, 0) == 0;
        });
        ASSERT_TRUE(first.held());
        const ChildResult refused = lockAs(65534, VEXA_ERR_LOCKED);
        EXPECT_EQ(refused.status, 0) << refused.output;
    }
    // The lock files of `uid`, each checked: of `mode`, the group's, of one name.
    const auto lockFilesOf = [&](uid_t uid, mode_t mode) {
        int count = 0;
        for (const auto& file : fs::directory_iterator(root_.path() / "locks")) {
            struct stat info {};
            EXPECT_EQ(::stat(file.path().c_str(), &info), 0);
            if (info.st_uid != uid) continue;
            EXPECT_EQ(info.st_mode & 07777, mode) << file.path();
            EXPECT_EQ(info.st_gid, kGroup) << file.path();
            EXPECT_EQ(info.st_nlink, 1u) << file.path();
            ++count;
        }
        return count;
    };
    EXPECT_EQ(lockFilesOf(1, 0664), 2) << "the data set's lock file and the ENQ lock file";
    // As a data lock file made before the folder decided: the other may only read it.
    for (const auto& file : fs::directory_iterator(root_.path() / "locks"))
        if (file.path().filename() != "enq")
            fs::permissions(file.path(), fs::perms::group_write, fs::perm_options::remove);
    const ChildResult granted = lockAs(65534, 0);
    EXPECT_EQ(granted.status, 0) << granted.output;
    EXPECT_EQ(lockFilesOf(65534, 0), 0) << "no lock file made anew";
}

TEST_F(Locks, OutputOpenLocksTheDataSetAgainstOtherWriters) {
    define("PAY.SHARED", "PS", "FB", 4);
    setDd("OUT", "DSN=PAY.SHARED");
    setDd("SAME", "DSN=PAY.SHARED,DISP=OLD");
    {
        Holder holder([this] { return open("OUT", kOutput) >= 0; });
        ASSERT_TRUE(holder.held());
        EXPECT_EQ(open("OUT", kOutput), VEXA_ERR_LOCKED);
        EXPECT_EQ(open("SAME", VEXA_OPEN_SEQUENTIAL | VEXA_OPEN_EXTEND), VEXA_ERR_LOCKED);
        const int reader = open("OUT", kInput);
        EXPECT_GE(reader, 0);
        EXPECT_EQ(vexa_batch_close(reader, 0), 0);
    }
    // The holder has ended: its lock went with it.
    const int fd = open("OUT", kOutput);
    ASSERT_GE(fd, 0);
    EXPECT_EQ(open("SAME", kOutput), VEXA_ERR_LOCKED);  // two writers in one process as well
    EXPECT_EQ(vexa_batch_close(fd, 0), 0);
    const int again = open("SAME", kOutput);
    EXPECT_GE(again, 0);
    EXPECT_EQ(vexa_batch_close(again, 0), 0);
}

TEST_F(Locks, HostFilesAreLockedByTheirPath) {
    const std::string path = (files_.path() / "out.txt").string();
    setDd("A", path);
    setDd("B", files_.path().string() + "/./out.txt");
    Holder holder([this] { return open("A", kOutput) >= 0; });
    ASSERT_TRUE(holder.held());
    EXPECT_EQ(open("B", kOutput), VEXA_ERR_LOCKED);
}


// However many ENQ resources are named, they share one lock file. A process
// holds a resource once: a second request of it, or a list naming it twice,
// is refused and takes nothing, the resource still held.
TEST_F(Locks, EnqResourcesShareOneLockFileAndAreHeldOnce) {
    const brim_lock_record record = lockRecord("MYQUEUE ", "DATASET1", BRIM_EXCLUSIVE);
    const brim_lock_record shared = lockRecord("MYQUEUE ", "DATASET1", BRIM_SHARED);
    const brim_lock_record other = lockRecord("MYQUEUE ", "DATASET2", BRIM_EXCLUSIVE);
    ASSERT_EQ(brim_lock_all(getpid(), 1, &record, -2, 0), 0);
    EXPECT_EQ(brim_lock_all(getpid(), 1, &record, -2, 0), VEXA_ERR_DUPLICATE);
    EXPECT_EQ(brim_lock_all(getpid(), 1, &shared, -2, 0), VEXA_ERR_DUPLICATE);
    const brim_lock_record twice[] = {other, other};
    EXPECT_EQ(brim_lock_all(getpid(), 2, twice, -2, 0), VEXA_ERR_DUPLICATE);
    EXPECT_EQ(brim_unlock(&other, getpid(), BRIM_EXCLUSIVE), VEXA_ERR_NOT_FOUND);
    // A child shares this process's locks: it asks for the resource's byte anew.
    const ChildResult child = runInChild([&] {
        std::string failure;
        const int lock = host::lockResource(host::brimResourceName(shared), host::LockMode::Shared, false, failure);
        std::_Exit(lock == VEXA_ERR_LOCKED ? 0 : 1);
    });
    EXPECT_EQ(child.status, 0) << "the refused requests released the resource";
    EXPECT_EQ(brim_unlock(&record, getpid(), BRIM_EXCLUSIVE), 0);
    EXPECT_EQ(brim_unlock(&record, getpid(), BRIM_EXCLUSIVE), VEXA_ERR_NOT_FOUND);
    std::vector<std::string> files;
    for (const auto& file : std::filesystem::directory_iterator(root_.path() / "locks"))
        files.push_back(file.path().filename().string());
    EXPECT_EQ(files, std::vector<std::string>{"enq"});
}

// An ENQ whose names spell what a data lock or a define's name lock names
// takes a lock of its own: neither waits for the other.
TEST_F(Locks, EnqNamesNeverMeetDataOrDataSetNameLocks) {
    const std::string data = host::lockName(rootPath() + "/volumes/TAVIX1/PAY.HELD");
    ASSERT_GT(data.size(), 8u);
    std::string failure;
    const int dataLock = host::lockData(data, host::LockMode::Exclusive, failure);
    ASSERT_GE(dataLock, 0) << failure;
    const int nameLock = host::lockNameAlone(host::LockKind::DataSetName, "PAY.HELD", host::LockMode::Exclusive,
                                             false, failure);
    ASSERT_GE(nameLock, 0) << failure;
    const brim_lock_record spelled[] = {
        lockRecord(data.substr(0, 8).c_str(), data.substr(8).c_str(), BRIM_EXCLUSIVE),
        lockRecord("catalog ", "name PAY.HELD", BRIM_EXCLUSIVE)};
    EXPECT_EQ(brim_lock_all(getpid(), 2, spelled, 0, 0), 0);
    for (const auto& record : spelled) EXPECT_EQ(brim_unlock(&record, getpid(), BRIM_EXCLUSIVE), 0);
    host::releaseDataLock(nameLock);
    host::releaseDataLock(dataLock);
}

TEST_F(Locks, EnqExcludesOtherProcessesAndSharesSharedControl) {
    const brim_lock_record exclusive[] = {lockRecord("SYSDSN", "PAY.MASTER", BRIM_EXCLUSIVE),
                                          lockRecord("SYSDSN", "PAY.OTHER", BRIM_EXCLUSIVE)};
    const brim_lock_record shared = lockRecord("SYSDSN", "PAY.MASTER", BRIM_SHARED);
    {
        Holder holder([&] { return brim_lock_all(getpid(), 1, &shared, -2, 0) == 0; });
        ASSERT_TRUE(holder.held());
        EXPECT_EQ(brim_lock_all(getpid(), 1, &shared, 0, 0), 0);
        EXPECT_EQ(brim_unlock(&shared, getpid(), BRIM_SHARED), 0);
        // All or nothing: PAY.OTHER is not kept when PAY.MASTER is busy.
        EXPECT_EQ(brim_lock_all(getpid(), 2, exclusive, 0, 0), VEXA_ERR_LOCKED);
        EXPECT_EQ(brim_unlock(&exclusive[1], getpid(), BRIM_EXCLUSIVE), VEXA_ERR_NOT_FOUND);
    }
    EXPECT_EQ(brim_lock_all(getpid(), 2, exclusive, 0, 0), 0);
    for (const auto& record : exclusive) EXPECT_EQ(brim_unlock(&record, getpid(), BRIM_EXCLUSIVE), 0);
}

// The descriptors this process has open.
std::size_t openDescriptors() {
    std::size_t count = 0;
    for ([[maybe_unused]] const auto& fd : std::filesystem::directory_iterator("/proc/self/fd")) ++count;
    return count;
}

// The resources a process holds share its one descriptor of the lock file:
// 2,000 take no more descriptors than one. A release frees its resource
// alone, while the process goes on; a byte two resources of the process hold
// shared (here one name taken twice, below brim) is kept until the last of
// them is released.
TEST_F(Locks, EnqResourcesOfAProcessShareOneDescriptorAndAreReleasedOneByOne) {
    std::vector<brim_lock_record> records;
    for (int i = 0; i < 2000; ++i)
        records.push_back(lockRecord("MANYQ", ("R" + std::to_string(i)).c_str(), BRIM_EXCLUSIVE));
    ASSERT_EQ(brim_lock_all(getpid(), 1, &records[0], 0, 0), 0);
    const std::size_t holdingOne = openDescriptors();
    for (std::size_t i = 1; i < records.size(); ++i) ASSERT_EQ(brim_lock_all(getpid(), 1, &records[i], 0, 0), 0);
    EXPECT_EQ(openDescriptors(), holdingOne);
    for (std::size_t i = 0; i < records.size() / 2; ++i)
        ASSERT_EQ(brim_unlock(&records[i], getpid(), BRIM_EXCLUSIVE), 0);
    EXPECT_TRUE(anotherProcessIsGranted(records.front()));
    EXPECT_FALSE(anotherProcessIsGranted(records.back())) << "a release dropped another resource";
    for (std::size_t i = records.size() / 2; i < records.size(); ++i)
        ASSERT_EQ(brim_unlock(&records[i], getpid(), BRIM_EXCLUSIVE), 0);

    const brim_lock_record twice = lockRecord("SHAREQ", "TWICE", BRIM_SHARED);
    const std::string shared = host::brimResourceName(twice);
    std::string failure;
    const int firstHolder = host::lockResource(shared, host::LockMode::Shared, false, failure);
    const int secondHolder = host::lockResource(shared, host::LockMode::Shared, false, failure);
    ASSERT_GE(firstHolder, 0) << failure;
    ASSERT_GE(secondHolder, 0) << failure;
    host::releaseResourceLock(firstHolder);
    EXPECT_FALSE(anotherProcessIsGranted(twice)) << "the first release freed a byte still held";
    host::releaseResourceLock(secondHolder);
    EXPECT_TRUE(anotherProcessIsGranted(twice));
}

TEST_F(Locks, EnqWaitsUntilTheHolderReleases) {
    const brim_lock_record record = lockRecord("SYSDSN", "PAY.WAIT", BRIM_EXCLUSIVE);
    int toParent[2];
    ASSERT_EQ(pipe(toParent), 0);
    const pid_t child = fork();
    if (child == 0) {
        brim_lock_all(getpid(), 1, &record, -2, 0);
        (void)::write(toParent[1], "h", 1);
        usleep(300 * 1000);
        std::exit(0);  // the lock goes with the process
    }
    char held;
    ASSERT_EQ(::read(toParent[0], &held, 1), 1);
    const auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(brim_lock_all(getpid(), 1, &record, -2, 0), 0);
    EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(100));
    EXPECT_EQ(brim_unlock(&record, getpid(), BRIM_EXCLUSIVE), 0);
    int status = 0;
    waitpid(child, &status, 0);
}

TEST_F(Locks, MalformedLockRequestsAreRefused) {
    brim_lock_record record = lockRecord("Q", "R", 3);
    EXPECT_EQ(brim_lock_all(getpid(), 1, &record, -2, 0), VEXA_ERR_BAD_REQUEST);
    EXPECT_EQ(brim_lock_all(getpid(), 1, nullptr, -2, 0), VEXA_ERR_BAD_REQUEST);
    EXPECT_EQ(brim_unlock(nullptr, getpid(), BRIM_SHARED), VEXA_ERR_BAD_REQUEST);
}

} // namespace
} // namespace tavix::test
