#pragma once
// A temporary file of the run. It is created only when no file of that name
// exists (a user's file is never overwritten) and removed only while the run
// owns it.
#include <string>

class OwnedFile {
public:
    explicit OwnedFile(std::string path) : path_(std::move(path)) {}
    OwnedFile(const OwnedFile&) = delete;
    OwnedFile& operator=(const OwnedFile&) = delete;

    // Creates the file exclusively with `content`. False, after a
    // "[BOOKGEN:ERROR] ..." line, when it exists or cannot be written.
    bool create(const std::string& content);

    // Removes the file when this run created it; otherwise does nothing.
    void remove();

    // Leaves the file in place: it is no longer removed.
    void keep() { owned_ = false; }

    const std::string& path() const { return path_; }

private:
    std::string path_;
    bool owned_ = false;
};
