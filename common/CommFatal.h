#pragma once
// Internal to libtavixCommon: the orderly stop of the library's fatal conditions.

namespace tavix::detail {

// Prints `message` and a new line on standard error, then ends the step as a
// failure, status 255 (common/files/StepEnd.h: atexit handlers run; never abort).
[[noreturn]] void commFatal(const char* message);

} // namespace tavix::detail
