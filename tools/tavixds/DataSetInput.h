#pragma once
// The file of a data set read as a reading step reads it (host::DataFile): what
// an extender that has ended left is cut off first, and an extension in
// progress is not seen, only the bytes committed before it. Like a reading
// step it takes no lock, so a step writing the data set meanwhile goes ahead.
#include <cstdio>
#include <istream>
#include <streambuf>
#include <string>

#include "host/vexa/DataFile.h"

namespace tavix::ds {

class DataSetInput {
public:
    // Opens the data set's file `path`, the file of the cataloged data set
    // `dsname` (empty for a member's); ToolError naming `label` when it cannot
    // be read.
    DataSetInput(const std::string& path, const std::string& dsname, const std::string& label);
    DataSetInput(const DataSetInput&) = delete;
    DataSetInput& operator=(const DataSetInput&) = delete;

    std::istream& stream() { return stream_; }
    // True when a read failed (not the end of the data).
    bool failed() { return std::ferror(file_.readFile()) != 0; }

private:
    // The stream's bytes, read from the file in chunks.
    class Chunks : public std::streambuf {
    public:
        explicit Chunks(host::DataFile& file) : file_(file) {}

    protected:
        int_type underflow() override;

    private:
        host::DataFile& file_;
        char chunk_[1 << 16];
    };

    host::DataFile file_;
    Chunks chunks_{file_};
    std::istream stream_{&chunks_};
};

} // namespace tavix::ds
