#include "common/files/CommFile.h"

#include <filesystem>
#include <iostream>
#include <sys/stat.h>

namespace tavix {

namespace fs = std::filesystem;

fs::path canonicalName(const std::string& path)
{
    std::error_code error;
    const fs::path absolute = fs::absolute(path, error);
    fs::path name = fs::weakly_canonical(absolute, error);
    return error ? absolute.lexically_normal() : name;
}

bool isSameFile(const std::string& input, const std::string& output)
{
    struct stat in {};
    struct stat out {};
    if (::stat(input.c_str(), &in) == 0 && ::stat(output.c_str(), &out) == 0) {
        return S_ISREG(out.st_mode) && in.st_dev == out.st_dev && in.st_ino == out.st_ino;
    }
    return canonicalName(input) == canonicalName(output);
}

bool refuseOutputOverInput(const char* program, const std::string& input, const std::string& output)
{
    if (!isSameFile(input, output)) {
        return false;
    }
    std::cerr << program << ": output file " << output << " is the input file " << input << ": not overwritten"
              << std::endl;
    return true;
}

std::string kindOfFile(mode_t mode)
{
    struct Kind {
        mode_t type;
        const char* name;
    };
    static const Kind kinds[] = {
        {S_IFREG, "a regular file"}, {S_IFDIR, "a directory"},         {S_IFLNK, "a symbolic link"},
        {S_IFIFO, "a FIFO (named pipe)"}, {S_IFCHR, "a character device"}, {S_IFBLK, "a block device"},
        {S_IFSOCK, "a socket"},
    };
    for (const Kind& kind : kinds) {
        if ((mode & S_IFMT) == kind.type) {
            return kind.name;
        }
    }
    return "an unknown kind of file";
}

std::string nonFileKind(const std::string& path)
{
    struct stat info {};
    if (::stat(path.c_str(), &info) != 0 || S_ISREG(info.st_mode)) {
        return "";
    }
    return kindOfFile(info.st_mode);
}

std::string pathWithKind(const std::string& path)
{
    const std::string kind = nonFileKind(path);
    return kind.empty() ? path : path + " (" + kind + ", not a file)";
}

} // namespace tavix
