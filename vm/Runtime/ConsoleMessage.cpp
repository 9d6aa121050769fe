/*
 * Shows lines on the host console and reads replies from it, flushing standard output before each
 * host call so that text already written there goes out first.
 */
#include "vm/Runtime/ConsoleMessage.h"

#include <algorithm>
#include <cstdlib>
#include <iostream>

#include "host/Console.h"
#include "host/HostCall.h"

namespace tavix::vm {

namespace {
constexpr char kTag[8] = {'A', 'S', 'M', 0, 0, 0, 0, 0};
constexpr std::size_t kReplyBuffer = 512;

const char* jobId() { return std::getenv("JOBID"); }
} // namespace

void showConsoleLine(const std::string& text) {
    const std::string line = text.substr(0, kConsoleLineMax);
    std::cout.flush();
    TAVIX_HOST_CALL(console_display)(kTag, 0, line.c_str(), static_cast<int>(line.size()), jobId(), 0);
}

std::string readConsoleReply(std::size_t length) {
    char buffer[kReplyBuffer] = {};
    // The last buffer byte stays out of the request, so asking for 600 bytes reads and returns
    // 511.
    const std::size_t wanted = std::min(length, kReplyBuffer - 1);
    std::cout.flush();
    TAVIX_HOST_CALL(console_accept)(kTag, 0, buffer, static_cast<int>(wanted), jobId(), 0);
    return std::string(buffer, wanted);
}

} // namespace tavix::vm
