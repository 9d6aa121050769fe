// The built library exports quarn_translate with C linkage.
#include <dlfcn.h>

#include <gtest/gtest.h>

#include "host/quarn/quarn.h"

namespace {

// Loads the library at run time and finds the entry by its unmangled name, then makes one accepted
// and one refused call through the pointer.
TEST(QuarnLibrary, ExportsTheTranslatorEntry) {
    void* library = dlopen(QUARN_LIBRARY, RTLD_LAZY | RTLD_GLOBAL);
    ASSERT_NE(library, nullptr) << dlerror();
    using Entry = int (*)(const char*, quarn_result_t*, int, int, int);
    const auto entry = reinterpret_cast<Entry>(dlsym(library, "quarn_translate"));
    ASSERT_NE(entry, nullptr) << dlerror();
    quarn_result_t result;
    EXPECT_EQ(entry("EXEC CICS LINK PROGRAM('PROGB') COMMAREA(WORKA) LENGTH(100);", &result, 4, 0, 0), 0);
    EXPECT_EQ(result.fn, 0x0E02);
    // PROGRAM, COMMAREA and LENGTH fill slots 0, 1 and 2, so the count is 3.
    EXPECT_EQ(result.argnum, 3);
    EXPECT_GT(entry("EXEC CICS NOSUCH;", &result, 4, 0, 0), 0);
    EXPECT_EQ(dlclose(library), 0);
}

} // namespace
