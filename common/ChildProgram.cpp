/*
 * Starts a program with fork and exec and returns its pid; the caller must still reap that pid
 * with waitForChild, even when error reports a failed exec.
 */
#include "common/ChildProgram.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

namespace tavix {

ChildStart startChildProgram(char* const argv[], bool alongPath, const std::function<void()>& inChild)
{
    int startPipe[2];
    // Close-on-exec makes a successful exec drop the child's write end, so the parent's read gets
    // end of file and error stays 0.
    if (::pipe2(startPipe, O_CLOEXEC) != 0) {
        return {-1, errno};
    }
    const pid_t pid = ::fork();
    if (pid == 0) {
        ::close(startPipe[0]);
        if (inChild) {
            inChild();
        }
        if (alongPath) {
            ::execvp(argv[0], argv);
        } else {
            ::execv(argv[0], argv);
        }
        const int cause = errno;
        (void)!::write(startPipe[1], &cause, sizeof cause);
        ::_exit(127);
    }
    // Saved before close can overwrite errno; the parent's write end must be closed or the read
    // below would never see end of file.
    const int forkCause = errno;
    ::close(startPipe[1]);
    if (pid < 0) {
        ::close(startPipe[0]);
        return {-1, forkCause};
    }
    int cause = 0;
    ssize_t got = 0;
    do {
        got = ::read(startPipe[0], &cause, sizeof cause);
    } while (got < 0 && errno == EINTR);
    ::close(startPipe[0]);
    return {pid, got == static_cast<ssize_t>(sizeof cause) ? cause : 0};
}

int waitForChild(pid_t pid)
{
    int status = 0;
    pid_t waited = 0;
    while ((waited = ::waitpid(pid, &status, 0)) < 0 && errno == EINTR) {
    }
    return waited == pid ? status : -1;
}

} // namespace tavix
