// The kept object files of a loader.
#include "vm/LoaderObjectCache.h"

#include <ctime>

namespace tavix::vm {

namespace {

bool before(const struct timespec& a, const struct timespec& b) {
    return a.tv_sec < b.tv_sec || (a.tv_sec == b.tv_sec && a.tv_nsec < b.tv_nsec);
}

// Whether every change of the file after a read that began at `start` gives it a new
// change time. File times come from the kernel's coarse clock, so a change in the same
// tick as the read may keep the time; a time of whole seconds may come from a file
// system that keeps no finer ones (at worst two seconds), so it must be older by that.
bool changeTimeSettled(const FileIdentity& identity, const struct timespec& start) {
    struct timespec latest = identity.changed;
    if (latest.tv_nsec == 0) latest.tv_sec += 2;
    return before(latest, start);
}

} // namespace

std::shared_ptr<const ObjectFile> ObjectCache::kept(const std::string& path, const struct stat& st) const {
    const auto found = objects.find(path);
    if (found == objects.end() || !(*found->second->identity() == FileIdentity::of(st)))
        return nullptr;
    return found->second;
}

std::shared_ptr<const ObjectFile> ObjectCache::read(const std::string& path) {
    struct timespec start {};
    ::clock_gettime(CLOCK_REALTIME_COARSE, &start);
    auto parsed = std::make_shared<ObjectFile>();
    const bool sound = parsed->read(path);
    if (sound && parsed->identity() && changeTimeSettled(*parsed->identity(), start))
        objects[path] = parsed;
    else
        objects.erase(path);
    return parsed;
}

} // namespace tavix::vm
