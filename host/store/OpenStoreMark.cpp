/*
 * Holds a shared lock on one byte of the mark file while an object lives, and tells of other
 * holders by asking whether an exclusive lock would be refused.
 */
#include "host/store/OpenStoreMark.h"

#include <fcntl.h>
#include <unistd.h>

namespace tavix::host {
namespace {

struct flock firstByte(short type) {
    struct flock lock {};
    lock.l_type = type;
    lock.l_whence = SEEK_SET;
    lock.l_start = 0;
    lock.l_len = 1;
    return lock;
}

} // namespace

OpenStoreMark::OpenStoreMark(const std::string& file)
    : fd_(::open(markFile(file).c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0666)) {
    struct flock shared = firstByte(F_RDLCK);
    if (fd_ >= 0 && fcntl(fd_, F_OFD_SETLK, &shared) != 0) {
        ::close(fd_);
        fd_ = -1;
    }
}

OpenStoreMark::~OpenStoreMark() {
    if (fd_ >= 0) ::close(fd_);  // the last descriptor of the description drops the lock
}

bool OpenStoreMark::othersOpen() const {
    // Conflicts with the shared locks of other descriptions but not with this one's own; the query
    // takes no lock.
    struct flock probe = firstByte(F_WRLCK);
    if (fd_ < 0 || fcntl(fd_, F_OFD_GETLK, &probe) != 0) return true;
    return probe.l_type != F_UNLCK;
}

} // namespace tavix::host
