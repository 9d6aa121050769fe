#pragma once
// How the data-set handlers end the run: a coded message through the error
// handler, or a plain line; both print the executed-instruction count first
// and end the process with status 255.
#include <string>

#include "error/TavixErrorHandler.h"
#include "vm/Logger.h"

namespace tavix::vm {

template <typename... Args>
[[noreturn]] void ioAssert(TavixErrorCode code, const Args&... args) {
    TavixErrorHandler::getErrorHandler()->assertNow(code, 255, args..., Logger::getInstance()->getInstCount());
}

// An immediate (not fatal) coded message.
template <typename... Args>
void ioMessage(TavixErrorCode code, const Args&... args) {
    TavixErrorHandler::getErrorHandler()->printError(code, args..., Logger::getInstance()->getInstCount());
}

// "EXECUTED INSTRUCTION COUNT = [n]", then `text` on its own line; status 255.
[[noreturn]] void ioFatal(const std::string& text);

} // namespace tavix::vm
