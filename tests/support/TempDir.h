#pragma once
#include <filesystem>
#include <set>
#include <string>

namespace tavix::test {

// A fresh directory under the system temporary area, removed with its contents on destruction.
class TempDir {
public:
    TempDir();
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;

    const std::filesystem::path& path() const { return path_; }
    // Writes a file (creating parent directories) and returns its full path.
    std::filesystem::path write(const std::string& name, const std::string& content) const;
    // Reads a file below the directory; empty when it does not exist.
    std::string read(const std::string& name) const;
    bool exists(const std::string& name) const;

private:
    std::filesystem::path path_;
};

std::string readFile(const std::filesystem::path& file);

// The names in `dir`, hidden files included.
std::set<std::string> namesIn(const std::filesystem::path& dir);

} // namespace tavix::test
