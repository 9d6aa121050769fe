#include "common/StandardDescriptors.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "common/files/FileIdentity.h"
#include "common/files/OutputPath.h"

namespace tavix {

namespace {

struct Standard {
    int descriptor;
    const char* name;
};
constexpr Standard kStandards[] = {
    {STDIN_FILENO, "standard input"}, {STDOUT_FILENO, "standard output"}, {STDERR_FILENO, "standard error"}};

// What each standard descriptor was held on; st_ino 0: not held. Written once, as the
// process starts, before any thread.
struct stat heldOn[3] = {};

} // namespace

void holdStandardDescriptors() {
    for (const Standard& standard : kStandards) {
        const int fd = standard.descriptor;
        if (::fcntl(fd, F_GETFD) >= 0 || errno != EBADF) continue;
        // open takes the lowest free descriptor: `fd`, those below it being open or held already.
        const int held = ::open("/dev/null", O_RDONLY);
        if (held >= 0 && held != fd) ::close(held);
        if (held == fd && ::fstat(fd, &heldOn[fd]) != 0) heldOn[fd] = {};
    }
}

std::string closedAtStartCause(int descriptor) {
    for (const Standard& standard : kStandards) {
        struct stat now {};
        if (standard.descriptor != descriptor || heldOn[descriptor].st_ino == 0) continue;
        // Still the held /dev/null, not a stream the process has put there since.
        if (::fstat(descriptor, &now) != 0 || !(keyOf(now) == keyOf(heldOn[descriptor]))) return "";
        return std::string(standard.name) + " was closed when the program started";
    }
    return "";
}

std::string closedAtStartCause(const std::string& path) {
    // Where none is held (the usual case) no path needs following.
    bool anyHeld = false;
    for (const struct stat& held : heldOn) anyHeld = anyHeld || held.st_ino != 0;
    if (!anyHeld) return "";
    const OutputPlace place = outputPlace(path);
    return place.kind == OutputPlace::Kind::Descriptor ? closedAtStartCause(place.descriptor) : "";
}

} // namespace tavix
