#pragma once
// Where an output's path leads: its chain of symbolic links is followed hop by hop, and
// stops early at a hop that is one of this process's descriptors (/dev/stdout, /dev/fd/N,
// /proc/self/fd/N ...) or that lies in /proc, whose links the kernel alone can follow.
#include <string>

namespace tavix {

struct OutputPlace {
    enum class Kind {
        File,       // `path` is the end of the chain, a file of the file system
        Descriptor, // the process's descriptor `descriptor`, written as the shell opened it
        InProc      // `path` lies in /proc: opened as it is, never replaced
    };
    Kind kind = Kind::File;
    std::string path;
    int descriptor = -1;
};

OutputPlace outputPlace(const std::string& path);

// The file an output at `path` writes: the end of its chain of symbolic links (or the hop
// where the chain stops, see above).
std::string outputTarget(const std::string& path);

} // namespace tavix
