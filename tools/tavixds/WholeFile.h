#pragma once
// An output written whole: bytes go to a temporary file that replaces the
// target only on commit; without commit the target stays as it was.
#include <cstdio>
#include <string>
#include <string_view>

namespace tavix::ds {

class WholeFile {
public:
    // The temporary file lies in tempFolder (on the target's file system).
    WholeFile(std::string target, const std::string& tempFolder);
    ~WholeFile();
    WholeFile(const WholeFile&) = delete;
    WholeFile& operator=(const WholeFile&) = delete;

    void write(std::string_view bytes);
    void commit();

private:
    [[noreturn]] void fail(const std::string& what) const;

    std::string target_;
    std::string temp_;
    std::FILE* file_ = nullptr;
    bool committed_ = false;
};

} // namespace tavix::ds
