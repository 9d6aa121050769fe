#pragma once
// A tiny test-only shared library (libtavixErrorTestSecond) that reaches the
// error handler from its own code, compiled with hidden visibility.
#include "error/TavixErrorHandler.h"

extern "C" {
__attribute__((visibility("default"))) tavix::TavixErrorHandler* tavixTestSecondLibraryHandler();
__attribute__((visibility("default"))) void tavixTestSecondLibraryPushWarning(const char* detail);
}
