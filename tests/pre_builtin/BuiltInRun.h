#pragma once
// One source through the real tavixpp in a directory of its own.
#include <string>

namespace pretest {

struct Preprocessed {
    int status;
    std::string out;
    std::string err;
    std::string asmi; // empty when none was written
};

// Writes `source` as A.asm and runs `tavixpp -i A.asm` beside it.
Preprocessed preprocess(const std::string& source);

} // namespace pretest
