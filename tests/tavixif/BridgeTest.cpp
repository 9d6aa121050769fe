// Native calls through the entry libraries that tavixif generated at build
// time (one per description version) into the assembled programs IFONE and
// IFPROG: parameters copied in before and back after each run.
#include <cstdlib>
#include <cstring>
#include <string>

#include <gtest/gtest.h>

#include "host/Marl.h"
#include "vm/TavixVM.h"

extern "C" {
int IFONE(char* p0, char* p1);
int TWOFILL(char* p0);
int TWOCOPY(char* p0, char* p1);
int TWOVAR(char* p0, char* p1, char* p2);
int THRCOPY(char* p0, char* p1);
int THRPTR(char* p0, char* p1);
int THRVAR(char* p0, char* p1, char* p2);
}

namespace tavix::test {
namespace {

class Bridge : public ::testing::Test {
protected:
    void SetUp() override {
        setenv("STEPLIB", TAVIXIF_OBJECT_DIR, 1);
        unsetenv("TAVIX_LOG");
        TAVIX_VM_CLEAR();
    }
    // Six-byte buffers (two-byte aligned for the V prefix).
    alignas(2) char source[6] = {'S', 'O', 'U', 'R', 'C', 'E'};
    alignas(2) char target[6] = {'-', '-', '-', '-', '-', '-'};
    alignas(2) char spare[6] = {'=', '=', '=', '=', '=', '='};
};

std::string text(const char* buffer, std::size_t length = 6) { return std::string(buffer, length); }

TEST_F(Bridge, FixedListsCopyTheirParametersInAndOut) {
    using Copy = int (*)(char*, char*);
    const struct {
        const char* name;
        Copy entry;
        int rc;
    } cases[] = {
        {"version 1, a P parameter with its length", IFONE, 0},
        {"version 2, a P parameter with its length", TWOCOPY, 3},
        {"version 3, a P parameter with its length", THRPTR, 3},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        char to[6] = {'-', '-', '-', '-', '-', '-'};
        EXPECT_EQ(c.entry(source, to), c.rc);
        EXPECT_EQ(text(to), "SOURCE");
        EXPECT_EQ(text(source), "SOURCE");
        TAVIX_VM_CLEAR();
    }
}

TEST_F(Bridge, EntryResultIsRegisterFifteen) {
    char buffer[4] = {};
    EXPECT_EQ(TWOFILL(buffer), 7);
    EXPECT_EQ(text(buffer, 4), "DONE");
}

TEST_F(Bridge, VParameterLengthComesFromItsBigEndianPrefix) {
    alignas(2) char prefixed[6] = {0x00, 0x04, 'D', 'A', 'T', 'A'};
    EXPECT_EQ(THRCOPY(prefixed, target), 3);
    EXPECT_EQ(text(target), text(prefixed));
}

// Counts from the host are clamped to the entry's slots; lengths come along
// with the count in version 3, while version 2 keeps its fixed lengths.
TEST_F(Bridge, VariableCountsComeFromTheHostAndAreClamped) {
    using Variable = int (*)(char*, char*, char*);
    const int sizes[8] = {6, 6, 6, 6, 6, 6, 6, 6};
    const struct {
        const char* name;
        Variable entry;
        int count;
    } cases[] = {
        {"version 2, two of three", TWOVAR, 2},
        {"version 2, eight clamped to three", TWOVAR, 8},
        {"version 3, two of three", THRVAR, 2},
        {"version 3, eight clamped to three", THRVAR, 8},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        char to[6] = {'-', '-', '-', '-', '-', '-'};
        char third[6] = {'=', '=', '=', '=', '=', '='};
        ASSERT_EQ(marl_call_parm_set(c.name, c.count, sizes), 0);
        EXPECT_EQ(c.entry(source, to, third), 3);
        EXPECT_EQ(text(to), "SOURCE");
        EXPECT_EQ(text(third), "======");
        TAVIX_VM_CLEAR();
    }
}

} // namespace
} // namespace tavix::test
