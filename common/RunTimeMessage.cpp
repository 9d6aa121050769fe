#include "common/RunTimeMessage.h"

#include <atomic>

namespace tavix {

namespace {
std::atomic<std::FILE*> chosenStream{nullptr};
} // namespace

void runTimeMessage(std::string_view line) {
    std::FILE* const chosen = chosenStream.load();
    std::FILE* const stream = chosen != nullptr ? chosen : stdout;
    if (stream != stdout) std::fflush(stdout);
    std::fwrite(line.data(), 1, line.size(), stream);
    std::fputc('\n', stream);
    std::fflush(stream);
}

void setRunTimeMessageStream(std::FILE* stream) { chosenStream = stream; }

} // namespace tavix
