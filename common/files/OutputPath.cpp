#include "common/files/OutputPath.h"

#include <climits>
#include <cstdlib>
#include <filesystem>
#include <linux/magic.h>
#include <string_view>
#include <sys/stat.h>
#include <sys/vfs.h>
#include <unistd.h>

#include "common/files/TemporaryFiles.h"

namespace tavix {

namespace {

namespace fs = std::filesystem;

constexpr int maxLinks = 40;

// The paths that name a descriptor of this process. In a pattern "N" stands for the
// descriptor's number, "P" for this process's id and "T" for one of its threads.
struct DescriptorPath {
    const char* pattern;
    int descriptor; // -1: the pattern's N
};
constexpr DescriptorPath descriptorPaths[] = {
    {"/dev/stdin", 0},
    {"/dev/stdout", 1},
    {"/dev/stderr", 2},
    {"/dev/fd/N", -1},
    {"/proc/self/fd/N", -1},
    {"/proc/thread-self/fd/N", -1},
    {"/proc/P/fd/N", -1},
    {"/proc/P/task/T/fd/N", -1},
};

bool isNumber(std::string_view text)
{
    return !text.empty() && text.size() <= 9 && text.find_first_not_of("0123456789") == std::string_view::npos;
}

// The descriptor `path` names by `pattern`; -1 when it does not match.
int matchDescriptor(const fs::path& path, const DescriptorPath& entry)
{
    const fs::path pattern(entry.pattern);
    const std::string self = std::to_string(::getpid());
    int descriptor = entry.descriptor;
    auto part = path.begin();
    for (const fs::path& wanted : pattern) {
        if (part == path.end()) {
            return -1;
        }
        const std::string name = (part++)->string();
        const std::string expected = wanted.string();
        const bool matches = expected == "N"   ? isNumber(name)
                             : expected == "P" ? name == self
                             : expected == "T" ? isNumber(name)
                                               : name == expected;
        if (!matches) {
            return -1;
        }
        if (expected == "N") {
            descriptor = std::atoi(name.c_str());
        }
    }
    return part == path.end() ? descriptor : -1;
}

// `path` absolute, its folder with its links resolved when it exists.
fs::path physicalPath(const fs::path& path)
{
    char resolved[PATH_MAX];
    if (::realpath(path.parent_path().c_str(), resolved) == nullptr) {
        return path;
    }
    return fs::path(resolved) / path.filename();
}

// The descriptor of this process a hop names, as written or once its folder is resolved
// (/dev/fd is /proc/self/fd, which is /proc/<pid>/fd); -1 for any other path.
int descriptorNamed(const fs::path& hop)
{
    for (const fs::path& path : {hop, physicalPath(hop)}) {
        for (const DescriptorPath& entry : descriptorPaths) {
            if (const int descriptor = matchDescriptor(path, entry); descriptor >= 0) {
                return descriptor;
            }
        }
    }
    return -1;
}

bool liesInProc(const fs::path& hop)
{
    struct statfs info {};
    return ::statfs(hop.parent_path().c_str(), &info) == 0 && info.f_type == PROC_SUPER_MAGIC;
}

fs::path absoluteHop(const std::string& path)
{
    std::error_code error;
    const fs::path absolute = fs::absolute(path, error);
    return error ? fs::path(path) : absolute.lexically_normal();
}

} // namespace

OutputPlace outputPlace(const std::string& path)
{
    std::string current = path;
    for (int hop = 0; hop < maxLinks; ++hop) {
        const fs::path absolute = absoluteHop(current);
        if (const int descriptor = descriptorNamed(absolute); descriptor >= 0) {
            return {OutputPlace::Kind::Descriptor, current, descriptor};
        }
        if (liesInProc(absolute)) {
            return {OutputPlace::Kind::InProc, current};
        }
        struct stat info {};
        if (::lstat(current.c_str(), &info) != 0 || !S_ISLNK(info.st_mode)) {
            break;
        }
        std::error_code error;
        const fs::path next = fs::read_symlink(current, error);
        if (error) {
            break;
        }
        current = next.is_absolute() ? next.string() : (fs::path(folderOf(current)) / next).string();
    }
    return {OutputPlace::Kind::File, current};
}

std::string outputTarget(const std::string& path)
{
    return outputPlace(path).path;
}

} // namespace tavix
