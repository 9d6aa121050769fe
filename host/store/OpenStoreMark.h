#pragma once
// The mark every open record store of a database file holds: a share of a
// lock on the first byte of "<file>-readers", taken on the open file
// description (so that no other descriptor's close drops it, and a process's
// other stores count as others). A store tells by it whether another store of
// the file is open, in any process.
#include <string>

namespace tavix::host {

class OpenStoreMark {
public:
    // Without a mark when the file cannot be made or locked.
    explicit OpenStoreMark(const std::string& file);
    ~OpenStoreMark();
    OpenStoreMark(const OpenStoreMark&) = delete;
    OpenStoreMark& operator=(const OpenStoreMark&) = delete;

    // True when another store of the file holds the mark, or when that cannot be told.
    bool othersOpen() const;

    // The file that holds the marks of database file `file`.
    static std::string markFile(const std::string& file) { return file + "-readers"; }

private:
    int fd_ = -1;
};

} // namespace tavix::host
