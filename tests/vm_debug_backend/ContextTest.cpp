// The register snapshot, register changes and branch-target kinds.
#include <gtest/gtest.h>

#include "DebugPrograms.h"
#include "vm/DataArea.h"
#include "vm/Interpreter.h"
#include "vm/Loader.h"
#include "vm/Memory.h"
#include "vm/PSW.h"
#include "vm/VM.h"
#include "vm/debug/backend/DebugContext.h"
#include "vm/debug/backend/DebugMemory.h"

using namespace tavix::vm;
using namespace tavix::test;

namespace {

// The machine and the context are shared by the whole process, so registers and PSW keep what an
// earlier test left. Each test sets the values it depends on before it takes a snapshot.
class DebugContextTest : public ::testing::Test {
protected:
    void setRegister(int n, uint64_t value) { machine().getDataArea()->getRegister(n)->setUInt64Value(value); }

    // First: the programs are loaded before any store is made.
    const DebugPrograms* programs = &debugPrograms();
    DebugContext* context = DebugContext::GetInstance();
};

TEST_F(DebugContextTest, SnapshotHoldsAllSixtyFourBitsPcAndCc) {
    // Gives each register its own value with bits in both halves: register 3 gets
    // 0x8000000303030303. A snapshot that cut values to 32 bits or mixed up two registers would
    // fail.
    const auto valueOf = [](int n) { return 0x8000000000000000ull + static_cast<uint64_t>(n) * 0x0101010101ull; };
    for (int n = 0; n < 16; ++n)
        setRegister(n, valueOf(n));
    psw().setPC(programs->main + 4);
    psw().setCC(2);

    const ContextWrapper packet = context->GetContext();
    EXPECT_EQ(packet.pc, static_cast<uint64_t>(programs->main + 4));
    EXPECT_EQ(packet.cc, 2);
    for (int n = 0; n < 16; ++n)
        EXPECT_EQ(static_cast<uint64_t>(packet.gpr[n]), valueOf(n)) << "register " << n;
}

// Stops before LA 2,5 and before ST 2,COUNT: the second snapshot and the watch
// of COUNT show what the instructions in between did.
TEST_F(DebugContextTest, ConsecutiveStopsSeeTheInstructionsInBetween) {
    const int64_t count = loader().getInternalSymbolByName("DBGMAIN", "COUNT")->getLocationCounter();
    memory().setUInt32Value(static_cast<uint64_t>(count), 0);
    // The high half starts as ones, so the later comparison with 5 holds only if LA replaces all
    // 64 bits.
    setRegister(2, 0xFFFFFFFF12345678ull);
    setRegister(15, static_cast<uint64_t>(programs->main));
    psw().setAMODE(tavix::AMODE_31);
    psw().setPC(programs->main);
    // The watch is added while COUNT is still 0, so the 5 seen later proves that GetWatchMemory
    // reads storage anew and doesn't return the bytes from the time of adding.
    ASSERT_TRUE(DebugMemory::GetInstance()->AddWatchMemory(static_cast<uint64_t>(count), 4));

    EXPECT_EQ(static_cast<uint64_t>(context->GetContext().gpr[2]), 0xFFFFFFFF12345678ull);
    machine().getInterpreter()->interpretInst(); // LA 2,5
    const ContextWrapper second = context->GetContext();
    EXPECT_EQ(second.gpr[2], 5);
    EXPECT_EQ(second.pc, static_cast<uint64_t>(programs->main + 4));

    machine().getInterpreter()->interpretInst(); // ST 2,COUNT
    const auto watches = DebugMemory::GetInstance()->GetWatchMemory();
    ASSERT_FALSE(watches.empty());
    // New watches get the highest number, so the last entry is the one added above. The word 5 is
    // stored with its high byte first, hence 0, 0, 0, 5.
    EXPECT_EQ(watches.rbegin()->second.data, (std::vector<uint8_t>{0, 0, 0, 5}));
    // This fixture has no TearDown, so the test takes its watch out of the shared store itself.
    DebugMemory::GetInstance()->RemoveWatchMemory(watches.rbegin()->first);
}

TEST_F(DebugContextTest, SetRegisterChangesOnlyThatRegister) {
    // The first register, one in the middle and the last. All sixteen are reset for each target,
    // so the value written in the turn before can't hide a stray change.
    for (int target : {0, 3, 15}) {
        for (int n = 0; n < 16; ++n)
            setRegister(n, static_cast<uint64_t>(n));
        const ContextWrapper before = context->GetContext();
        context->SetRegisterValue(target, 0xFEDCBA9876543210ull);
        const ContextWrapper after = context->GetContext();
        for (int n = 0; n < 16; ++n) {
            if (n == target)
                EXPECT_EQ(static_cast<uint64_t>(after.gpr[n]), 0xFEDCBA9876543210ull) << "register " << n;
            else
                EXPECT_EQ(after.gpr[n], before.gpr[n]) << "register " << n << " after setting " << target;
        }
    }
}

TEST_F(DebugContextTest, BranchTargetKinds) {
    // The first address behind the system programs. SetBranchInfo gets it as the bound for telling
    // a system stub from an ordinary instruction.
    const uint64_t systemEnd = static_cast<uint64_t>(Loader::systemProgramStart) + loader().getSystemProgramSize();
    const struct {
        const char* what;
        uint64_t target;
        BranchInfo kind;
    } cases[] = {
        {"return to caller", 8192, BranchInfo::EXIT},
        {"system stub", static_cast<uint64_t>(loader().findSystemProgramAddr(tavix::SYSTEM_RUNTIME_PUT)),
         BranchInfo::SYSTEM_PROGRAM},
        {"ordinary instruction", static_cast<uint64_t>(programs->main), BranchInfo::NEXT},
    };
    for (const auto& c : cases) {
        // The kind isn't returned here; it shows up in the next packet from GetContext, together
        // with branch_flag set to 1.
        context->SetBranchInfo(c.target, systemEnd, nullptr);
        const ContextWrapper packet = context->GetContext();
        EXPECT_EQ(packet.branch_flag, 1) << c.what;
        EXPECT_EQ(packet.branch_info, static_cast<int32_t>(c.kind)) << c.what;
    }
}

TEST_F(DebugContextTest, LocationTableAndCodePathAreTheLoaders) {
    const auto records = context->GetLocTbl();
    // The elements are pointers, so equality means the loader's own records and not copies with
    // equal contents.
    EXPECT_EQ(records, loader().getDebugLCTable());
    std::string path;
    // The pieces are joined before the search because the file name may be split between two of
    // them.
    for (const std::string& piece : context->GetAsmiPath())
        path += piece;
    EXPECT_NE(path.find("DBGMAIN.asmi"), std::string::npos) << path;
}

} // namespace
