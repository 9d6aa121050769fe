#pragma once
// A failure of a tavixds verb: its message names the data set or file.
#include <stdexcept>
#include <string>

namespace tavix::ds {

class ToolError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

} // namespace tavix::ds
