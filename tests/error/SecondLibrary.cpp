// Test-only shared library: its inline copy of getErrorHandler must reach the
// same process-wide handler as the test program's.
#include "SecondLibrary.h"

tavix::TavixErrorHandler* tavixTestSecondLibraryHandler() {
    return tavix::TavixErrorHandler::getErrorHandler();
}

void tavixTestSecondLibraryPushWarning(const char* detail) {
    tavix::TavixErrorHandler::getErrorHandler()->pushWarning(tavix::MACRO_NOT_FOUND, std::string("second.so"), detail);
}
