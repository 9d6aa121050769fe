// One handler per process, even across shared libraries.
#include <gtest/gtest.h>

#include <string>

#include "SecondLibrary.h"
#include "error/TavixErrorHandler.h"

using namespace tavix;

TEST(ErrorHandlerSingleton, SameInstanceAcrossSharedLibraries) {
    TavixErrorHandler* mine = TavixErrorHandler::getErrorHandler();
    // This call runs the library's own compiled copy of the inline accessor, so equal addresses
    // prove that both copies share one object.
    TavixErrorHandler* theirs = tavixTestSecondLibraryHandler();
    ASSERT_NE(mine, nullptr);
    EXPECT_EQ(mine, theirs);
}

TEST(ErrorHandlerSingleton, PushFromSecondLibraryIsSeenHere) {
    testing::internal::CaptureStderr();
    tavixTestSecondLibraryPushWarning("MAC2");
    TavixErrorHandler* h = TavixErrorHandler::getErrorHandler();
    EXPECT_TRUE(h->hasOccuredWarning());
    h->report();
    const std::string out = testing::internal::GetCapturedStderr();
    // Searches for the line instead of comparing the whole report, because the shared handler may
    // also hold entries from elsewhere in the process.
    EXPECT_NE(out.find("TAVIXE1004 [W] MACRO NOT FOUND - [MAC2] second.so\n"), std::string::npos) << out;
}
