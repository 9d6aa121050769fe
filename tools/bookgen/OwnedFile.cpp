#include "OwnedFile.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "common/files/CommittedFile.h"
#include "common/files/StopSignals.h"
#include "common/files/TemporaryFiles.h"

namespace {

// Removes `path` when it is a dead run's leftover: removing the temporaries of
// processes no longer running took one of its links away. True when it is gone.
bool removeDeadRunsLeftover(const std::string& path)
{
    struct stat before {};
    if (::lstat(path.c_str(), &before) != 0)
        return errno == ENOENT;
    if (!S_ISREG(before.st_mode) || before.st_nlink < 2)
        return false;
    tavix::removeLeftoverTemporaries(path);
    struct stat after {};
    if (::lstat(path.c_str(), &after) != 0)
        return errno == ENOENT;
    const bool twinGone =
        after.st_dev == before.st_dev && after.st_ino == before.st_ino && after.st_nlink < before.st_nlink;
    return twinGone && ::unlink(path.c_str()) == 0;
}

void cannotCreate(const std::string& path, int error)
{
    if (error == EEXIST)
        std::fprintf(stderr, "[BOOKGEN:ERROR] File already exists: %s\n", path.c_str());
    else
        std::fprintf(stderr, "[BOOKGEN:ERROR] Cannot create file: %s (%s)\n", path.c_str(), std::strerror(error));
}

} // namespace

// The content goes into the twin first; linking it to the path is the exclusive
// creation, so the file never exists without its twin.
bool OwnedFile::create(const std::string& content)
{
    std::string twin;
    const int fd = tavix::createTemporaryBeside(path_, twin);
    if (fd < 0) {
        cannotCreate(path_, errno);
        return false;
    }
    const bool written = tavix::writeAll(fd, content.data(), content.size()) == 0;
    if (::close(fd) != 0 || !written) {
        std::fprintf(stderr, "[BOOKGEN:ERROR] Cannot write file: %s\n", path_.c_str());
        tavix::removeTemporary(twin);
        return false;
    }
    if (!linkInPlace(twin)) {
        tavix::removeTemporary(twin);
        return false;
    }
    twin_ = twin;
    return true;
}

bool OwnedFile::linkInPlace(const std::string& twin)
{
    const tavix::StopSignalsHeld held;
    int error = 0;
    for (int attempt = 0; attempt < 2; ++attempt) {
        if (::link(twin.c_str(), path_.c_str()) == 0) {
            tavix::registerTemporary(path_);
            return true;
        }
        error = errno;
        if (error != EEXIST || !removeDeadRunsLeftover(path_))
            break;
    }
    cannotCreate(path_, error);
    return false;
}

// The new twin is made under a fresh temporary name of this process before the
// old one goes, so the file is never without one.
void OwnedFile::adopt()
{
    if (twin_.empty())
        return;
    std::string twin;
    const int fd = tavix::createTemporaryBeside(path_, twin);
    if (fd < 0)
        return;
    ::close(fd);
    const tavix::StopSignalsHeld held;
    ::unlink(twin.c_str());
    if (::link(path_.c_str(), twin.c_str()) != 0) {
        tavix::forgetTemporary(twin);
        return;
    }
    // The file made by the other program carries the twin's mark from now on.
    if (const int adopted = ::open(twin.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC); adopted >= 0) {
        tavix::markTemporary(adopted, twin);
        ::close(adopted);
    }
    tavix::removeTemporary(twin_);
    twin_ = twin;
}

void OwnedFile::remove()
{
    if (twin_.empty())
        return;
    const tavix::StopSignalsHeld held;
    tavix::removeTemporary(path_);
    tavix::removeTemporary(twin_);
    twin_.clear();
}

void OwnedFile::keep()
{
    if (twin_.empty())
        return;
    const tavix::StopSignalsHeld held;
    tavix::forgetTemporary(path_);
    tavix::removeTemporary(twin_);
    twin_.clear();
}
