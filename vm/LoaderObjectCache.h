#pragma once
// The object files a loader has read, parsed, by path. They outlive a clear of the
// machine: a program loaded again from an unchanged file is only copied into storage.
#include <sys/stat.h>

#include <map>
#include <memory>
#include <string>

#include "vm/ObjectFile.h"

namespace tavix::vm {

class ObjectCache {
public:
    // The kept object of the file at path when `st` (the file's status now) shows it
    // unchanged since it was read; else null.
    std::shared_ptr<const ObjectFile> kept(const std::string& path, const struct stat& st) const;
    // The file at path read and parsed now (object->error() says why when it is not
    // sound). A sound one is kept, one entry per path, when a later change of the file
    // is sure to change its identity.
    std::shared_ptr<const ObjectFile> read(const std::string& path);

private:
    std::map<std::string, std::shared_ptr<const ObjectFile>> objects;
};

} // namespace tavix::vm
