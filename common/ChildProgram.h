#pragma once
// A program run as a child process (no shell), and why it could not be run:
// the child tells the errno of its failed exec through a pipe that closes by
// itself once the program runs.
#include <functional>
#include <sys/types.h>

namespace tavix {

struct ChildStart {
    pid_t pid = -1; // the child; -1 when none was made
    int error = 0;  // 0 when the program runs; else why no child was made (pid -1)
                    // or why the program could not be run (the child has ended)
};

// Forks; the child runs `inChild` (work safe after fork only), then argv[0]
// with argv, searched along PATH when `alongPath` (else the path as given).
// Returns once the program runs or has failed to.
ChildStart startChildProgram(char* const argv[], bool alongPath, const std::function<void()>& inChild = {});

// Waits for the child: its wait status, or -1 when it cannot be waited for.
int waitForChild(pid_t pid);

} // namespace tavix
