// Breakpoints toggled by address, label and source line.
#include <gtest/gtest.h>

#include <map>
#include <string>

#include "DebugPrograms.h"
#include "vm/Loader.h"
#include "vm/TavixDebugInfo.h"
#include "vm/debug/backend/DebugBreakpoint.h"

using namespace tavix::vm;
using namespace tavix::test;

namespace {

// The store is one instance shared by all tests of the process, so each test relies on starting
// with no breakpoints and states the full list it expects.
class BreakpointTest : public ::testing::Test {
protected:
    // The store outlives the fixture; a breakpoint left here would make the list and IsEmpty
    // checks of the next test fail.
    void TearDown() override { breakpoints->ClearBreakpoint(); }

    // The whole map is compared, so a surplus breakpoint fails a test just as a missing one does.
    // An empty label stands for a breakpoint set by address or line.
    std::map<uint64_t, std::string> expectOnly(uint64_t address, const std::string& label) {
        return {{address, label}};
    }

    // First: the programs are loaded before any store is made.
    const DebugPrograms* programs = &debugPrograms();
    DebugBreakpoint* breakpoints = DebugBreakpoint::GetInstance();
};

// Toggling by address doesn't ask for an instruction at that address: main + 1 is accepted, and
// main + 2 stays unset, so the match is exact.
TEST_F(BreakpointTest, ToggleByAddressSetsThenUnsets) {
    const uint64_t at = static_cast<uint64_t>(programs->main + 1); // no instruction starts there
    EXPECT_EQ(breakpoints->ToggleBreakpointByLC(at), BreakpointStatus::SET);
    EXPECT_TRUE(breakpoints->IsBreakpoint(at));
    EXPECT_FALSE(breakpoints->IsBreakpoint(at + 1));
    EXPECT_EQ(breakpoints->GetBreakpointList(), expectOnly(at, ""));
    EXPECT_EQ(breakpoints->ToggleBreakpointByLC(at), BreakpointStatus::UNSET);
    EXPECT_FALSE(breakpoints->IsBreakpoint(at));
    EXPECT_TRUE(breakpoints->IsEmpty());
}

// Both ways of toggling work on the same entry, found by address. The second toggle therefore
// removes the labelled breakpoint and doesn't add an unlabelled one beside it.
TEST_F(BreakpointTest, ALabelBreakpointIsRemovedByItsAddress) {
    const uint64_t at = static_cast<uint64_t>(programs->main);
    EXPECT_EQ(breakpoints->ToggleBreakpointByLabel("(DBGMAIN)DBGMAIN"), BreakpointStatus::SET);
    EXPECT_EQ(breakpoints->GetBreakpointList(), expectOnly(at, "(DBGMAIN)DBGMAIN"));
    EXPECT_EQ(breakpoints->ToggleBreakpointByLC(at), BreakpointStatus::UNSET);
    EXPECT_TRUE(breakpoints->IsEmpty());
}

TEST_F(BreakpointTest, ALabelMatchingNoTextIsAnErrorAndChangesNothing) {
    const uint64_t at = static_cast<uint64_t>(programs->other);
    breakpoints->ToggleBreakpointByLC(at);
    // Each text misses "(DBGMAIN)DBGMAIN" in one way: no program part, no label part, an unknown
    // label, lower case, a trailing blank. Matching is thus exact, with no trimming or case
    // folding.
    for (const char* label : {"DBGMAIN", "(DBGMAIN)", "(DBGMAIN)NOSUCH", "(dbgmain)DBGMAIN", "(DBGMAIN)DBGMAIN "}) {
        EXPECT_EQ(breakpoints->ToggleBreakpointByLabel(label), BreakpointStatus::ERROR) << label;
        EXPECT_EQ(breakpoints->GetBreakpointList(), expectOnly(at, "")) << label;
    }
}

TEST_F(BreakpointTest, ToggleByLineFindsTheProgramsStatement) {
    const Statement store = statement("DBGMAIN", "ST");
    // statement gives -1 when it finds no record, so this stops the test before a meaningless line
    // is toggled.
    ASSERT_GT(store.lc, 0);
    EXPECT_EQ(breakpoints->ToggleBreakpointByLineNumber("DBGMAIN", store.line), BreakpointStatus::SET);
    EXPECT_EQ(breakpoints->GetBreakpointList(), expectOnly(static_cast<uint64_t>(store.lc), ""));
    EXPECT_EQ(breakpoints->ToggleBreakpointByLineNumber("DBGMAIN", store.line), BreakpointStatus::UNSET);
    EXPECT_TRUE(breakpoints->IsEmpty());
}

TEST_F(BreakpointTest, LinesWithNoRecordAreErrors) {
    const Statement tail = statement("DBGMAIN", "DC"); // DBGOTHER is shorter than this line
    ASSERT_GT(tail.line, 6);
    const Statement late = statement("DBGLATE", "BR");
    ASSERT_GT(late.lc, 0); // the loader has the record; the store was made before it
    const struct {
        const char* what;
        const char* program;
        int32_t line;
    } cases[] = {
        {"no such line", "DBGMAIN", 9999},
        {"line of another program", "DBGOTHER", tail.line},
        {"unknown program", "NOSUCH", tail.line},
        {"program loaded after the store", "DBGLATE", late.line},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(breakpoints->ToggleBreakpointByLineNumber(c.program, c.line), BreakpointStatus::ERROR) << c.what;
        // Checked in each turn, since an ERROR result must not leave a breakpoint behind for the
        // next case.
        EXPECT_TRUE(breakpoints->IsEmpty()) << c.what;
    }
}

// DBGTIE was loaded twice: the same program and line twice in the records.
TEST_F(BreakpointTest, ALineRecordedTwiceTogglesItsFirstRecord) {
    // statement also returns the first matching record, so its address is that of the deleted
    // first load. The toggle has to pick the same record and leave the address of the second load
    // unset.
    const Statement first = statement("DBGTIE", "BR");
    ASSERT_EQ(first.lc, programs->tieFirst);
    EXPECT_EQ(breakpoints->ToggleBreakpointByLineNumber("DBGTIE", first.line), BreakpointStatus::SET);
    EXPECT_EQ(breakpoints->GetBreakpointList(), expectOnly(static_cast<uint64_t>(programs->tieFirst), ""));
    EXPECT_FALSE(breakpoints->IsBreakpoint(static_cast<uint64_t>(programs->tie)));
}

TEST_F(BreakpointTest, ClearingRemovesEveryBreakpoint) {
    breakpoints->ToggleBreakpointByLC(static_cast<uint64_t>(programs->main));
    // One breakpoint comes from an address and one from a label, so that clearing is shown to
    // cover both kinds.
    breakpoints->ToggleBreakpointByLabel("(DBGOTHER)DBGOTHER");
    breakpoints->ClearBreakpoint();
    EXPECT_TRUE(breakpoints->IsEmpty());
    EXPECT_FALSE(breakpoints->IsBreakpoint(static_cast<uint64_t>(programs->main)));
    EXPECT_FALSE(breakpoints->IsBreakpoint(static_cast<uint64_t>(programs->other)));
}

} // namespace
