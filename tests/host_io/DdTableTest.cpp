// The DD table: DD_ variables, lookups, the DD list, and what survives a reread.
#include <cstring>

#include "HostIoTest.h"
#include "support/ChildProcess.h"

namespace tavix::test {
namespace {

using DdTable = HostIoTest;

// Follows DD names from DD_ variables into the table and back out through lookups, the list and
// rereads. lorn_get gives a handle, or a negative code when the name is unknown or malformed, and
// that handle leads to the entry's attributes. Tests that change the environment directly call
// lorn_initialize afterwards to bring the table up to date. Refused values are tried in a child
// process, so that their messages can be captured.
TEST_F(DdTable, NamesAreFoundInAnyCaseAndListed) {
    setDd("SYSUT1", "DUMMY");
    setDd("sysut2", "SYSOUT=*");
    EXPECT_GE(lorn_get("SYSUT1"), 0);
    EXPECT_EQ(lorn_get("sysut2"), lorn_get("SYSUT2"));
    EXPECT_EQ(lorn_get("SYSUT3"), VEXA_ERR_NO_DD);
    EXPECT_EQ(lorn_get("TOO-LONG-NAME"), VEXA_ERR_INVALID_NAME);
    // The failed lookup's error code is passed on as if it were a handle, and must give a null
    // pointer.
    EXPECT_EQ(lorn_get_dcbs(lorn_get("SYSUT3")), nullptr);
    EXPECT_EQ(lorn_get_aix_index(lorn_get("SYSUT1")), 0);

    char list[64];
    ASSERT_EQ(lorn_list(list, sizeof list), 2);
    const std::string names = list;
    EXPECT_TRUE(names == "SYSUT1,SYSUT2" || names == "SYSUT2,SYSUT1") << names;
    // The size must leave room for the terminating null: the two names and a comma take 13
    // characters, so 13 is too small and 14 is enough.
    EXPECT_EQ(lorn_list(list, static_cast<int>(names.size())), VEXA_ERR_BUFFER_TOO_SMALL);
    EXPECT_EQ(lorn_list(list, static_cast<int>(names.size()) + 1), 2);
}

TEST_F(DdTable, RefusedValueIsLeftOutWithAMessageNamingTheVariable) {
    setDd("GOOD", "DUMMY");
    const ChildResult child = runInChild([] {
        setenv("DD_BAD", "DSN=1X", 1);
        setenv("DD_NAMETOOLONG", "DUMMY", 1);
        // One refused variable makes the reread return a negative code, yet GOOD is still loaded.
        // The result travels back as the exit status.
        std::exit(lorn_initialize() < 0 && lorn_get("BAD") < 0 && lorn_get("GOOD") >= 0 ? 0 : 1);
    });
    EXPECT_EQ(child.status, 0) << child.output;
    EXPECT_NE(child.output.find("TAVIX: DD_BAD: '1X' is not a valid data-set name"), std::string::npos);
    EXPECT_NE(child.output.find("TAVIX: DD_NAMETOOLONG: 'NAMETOOLONG' is not a valid DD name"), std::string::npos);
}

// The reason a DD's value was refused is told once, when the table is read,
// however often a program asks for the DD.
TEST_F(DdTable, AskingForARefusedDdDoesNotTellWhyAgain) {
    const ChildResult child = runInChild([] {
        setenv("DD_BAD", "DSN=MY.DS,DISP=LATER", 1);
        lorn_initialize();
        // Marks the point after the table is read; a reason told again by a lookup would appear
        // after it.
        std::printf("OPEN\n");
        std::exit(lorn_get("bad") == VEXA_ERR_NO_DD && lorn_get("BAD") == VEXA_ERR_NO_DD &&
                          lorn_get("OTHER") == VEXA_ERR_NO_DD
                      ? 0
                      : 1);
    });
    EXPECT_EQ(child.status, 0) << child.output;
    EXPECT_EQ(child.output, "TAVIX: DD_BAD: DISP=LATER is not SHR, OLD, MOD or NEW\nOPEN\n");
}

TEST_F(DdTable, RereadKeepsUnchangedEntriesAndDropsRemovedOnes) {
    setDd("KEEP", "DUMMY");
    setDd("GONE", "DUMMY");
    lorn_dcbs* kept = dcbs("KEEP");
    // The 133 is set by the program, not the DD value, so finding it after the reread shows that
    // the entry was kept and not rebuilt.
    ASSERT_EQ(vexa_dcb_set_lrecl(kept, 0, 133), 0);
    unsetenv("DD_GONE");
    ASSERT_EQ(lorn_initialize(), 0);
    EXPECT_EQ(lorn_get("GONE"), VEXA_ERR_NO_DD);
    EXPECT_EQ(dcbs("KEEP"), kept);
    int lrecl = 0;
    ASSERT_EQ(vexa_dcb_maxlrecl(kept, &lrecl, nullptr), 0);
    EXPECT_EQ(lrecl, 133);
}

TEST_F(DdTable, DiscardForgetsTheProgramsAttributes) {
    setDd("IN", "/tmp/x");
    lorn_dcbs* entry = dcbs("IN");
    ASSERT_EQ(vexa_dcb_set_lrecl(entry, 0, 133), 0);
    ASSERT_EQ(lorn_discard(lorn_get("IN")), 0);
    int lrecl = 0;
    ASSERT_EQ(vexa_dcb_maxlrecl(entry, &lrecl, nullptr), 0);
    // The entry pointer is still usable after the discard, but the 133 is gone and the length is
    // back to 80.
    EXPECT_EQ(lrecl, 80);
    EXPECT_EQ(lorn_discard(9999), VEXA_ERR_NO_DD);
}

} // namespace
} // namespace tavix::test
