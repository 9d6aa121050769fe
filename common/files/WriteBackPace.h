#pragma once
// Write-back pacing: every `step` bytes written to a file, the kernel is asked
// to start writing the file's dirty pages back, without waiting. A later sync
// then finds most of them on disk. Only a hint: durability still comes from
// the syncs.
#include <cstddef>

namespace tavix {

struct WriteBackPace {
    int fd = -1;               // the file; -1 counts nothing
    std::size_t step = 0;      // bytes between two requests
    std::size_t pending = 0;   // bytes written since the last request

    void wrote(std::size_t bytes)
    {
        if ((pending += bytes) >= step && fd >= 0) {
            startWriteBack();
        }
    }
    void startWriteBack();
};

} // namespace tavix
