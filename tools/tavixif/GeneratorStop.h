#pragma once
// A stop of tavixif: the description or an output cannot be turned into a
// file. The message is printed on standard error and the run ends with 255.
#include <stdexcept>
#include <string>

namespace tavix::ifgen {

class GeneratorStop : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

} // namespace tavix::ifgen
