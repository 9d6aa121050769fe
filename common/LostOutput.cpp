#include "common/LostOutput.h"

#include <atomic>
#include <cstdio>
#include <string>

namespace tavix {

namespace {
std::atomic<bool> lost{false};
} // namespace

void lineLost(std::string_view what, std::string_view cause, std::string_view line) {
    std::string said(what);
    said.append(" lost (").append(cause).append("): ").append(line).append("\n");
    std::fwrite(said.data(), 1, said.size(), stderr);
    std::fflush(stderr);
    noteOutputLost();
}

void noteOutputLost() { lost = true; }

bool outputLost() { return lost; }

} // namespace tavix
