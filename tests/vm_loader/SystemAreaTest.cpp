// System stubs and the low-storage control blocks.
#include <gtest/gtest.h>

#include <ctime>
#include <string>

#include "LoaderHarness.h"
#include "vm/DataArea.h"
#include "vm/Loader.h"
#include "vm/SystemDataArea/SystemData.h"

using namespace tavix::vm;

namespace tavix::test {
namespace {

TEST(SystemStubs, AddressesOfEveryType) {
    Machine machine;
    Loader& loader = machine.loader();
    // Types 1-10 from 8196, 0 at 8236, 11-26 from 8240, 27 at 8308, TIME, TIMEUSED, CICS.
    for (int type = 1; type <= 10; ++type)
        EXPECT_EQ(loader.findSystemProgramAddr(static_cast<RuntimeType>(type)), 8196 + 4 * (type - 1));
    for (int type = 11; type <= 26; ++type)
        EXPECT_EQ(loader.findSystemProgramAddr(static_cast<RuntimeType>(type)), 8240 + 4 * (type - 11));
    EXPECT_EQ(loader.findSystemProgramAddr(SYSTEM_RUNTIME_NOTFOUND), 8236);
    EXPECT_EQ(loader.findSystemProgramAddr(SYSTEM_RUNTIME_SHOWCB_RPL_76), 8308);
    EXPECT_EQ(loader.findSystemProgramAddr(SYSTEM_RUNTIME_TIME), 8312);
    EXPECT_EQ(loader.findSystemProgramAddr(SYSTEM_RUNTIME_TIMEUSED), 8342);
    EXPECT_EQ(loader.findSystemProgramAddr(CICS_RUNTIME_TAVIX_EXEC_CICS), 8346);
    EXPECT_EQ(loader.findSystemProgramAddr(CICS_RUNTIME_DFHEAI0), 8350);
    // Control-block routines lie at 8232 plus the number in their name.
    EXPECT_EQ(loader.findSystemProgramAddr(SYSTEM_RUNTIME_TESTCB_NIB_68), 8232 + 68);
    EXPECT_EQ(loader.findSystemProgramEnum(8236), SYSTEM_RUNTIME_NOTFOUND);
    EXPECT_EQ(loader.findSystemProgramEnum(8346), CICS_RUNTIME_TAVIX_EXEC_CICS);
    EXPECT_EQ(loader.findSystemProgramEnum(8232), SYSTEM_RUNTIME_SHOWCB_RPL_0);
    // The routines of closed DCBs, one for each of the 14 MACRFs OPEN serves, end the area.
    EXPECT_EQ(loader.findSystemProgramAddr(SYSTEM_RUNTIME_CLOSED_DCB), 8354);
    EXPECT_EQ(loader.closedDcbStub(13), 8354u + 52);
    EXPECT_EQ(loader.findSystemProgramEnum(8354 + 52), SYSTEM_RUNTIME_CLOSED_DCB);
    EXPECT_EQ(loader.getSystemProgramSize(), 222u);
    EXPECT_EQ(loader.findGlobalEntry("TAVIX_EXEC_CICS"), 8346);
    EXPECT_EQ(loader.findGlobalEntry("DFHEAI0"), 8350);
    EXPECT_EQ(loader.getProgramSizeTAVIX("TAVIX_CICS_RUNTIME"), 8u);
    // The control-block area follows the stub area's 256-byte block on a fresh machine.
    EXPECT_EQ(loader.getSystemDataAddress(), 8452);
}

TEST(SystemStubs, SameAfterClear) {
    Machine machine;
    machine.data().clear();
    machine.loader().clear(true);
    Loader& loader = machine.loader();
    EXPECT_EQ(loader.findSystemProgramAddr(SYSTEM_RUNTIME_PUT), 8196);
    EXPECT_EQ(loader.findSystemProgramEnum(8342), SYSTEM_RUNTIME_TIMEUSED);
    EXPECT_EQ(loader.findGlobalEntry("TAVIX_EXEC_CICS"), 8346);
    EXPECT_EQ(loader.findGlobalEntry("DFHEAI0"), 8350);
    EXPECT_EQ(loader.getSystemProgramSize(), 222u);
    // The stub area stays reserved: no new block starts inside it.
    for (int i = 0; i < 40; ++i) {
        const uint64_t block = machine.data().allocHeap(16, false, AMODE_24);
        EXPECT_TRUE(block < 8192 || block >= 8196 + 256) << block;
    }
}

TEST(SystemStubs, ClearZeroesLowStorageAgain) {
    Machine machine;
    Memory* memory = machine.data().getMemory();
    // Bytes below the exit address that no control block field covers.
    const std::vector<uint64_t> addresses = {0, 100, 4095, 4096, 8191};
    for (uint64_t addr : addresses)
        memory->setUInt8Value(addr, 0xA5);
    machine.data().clear();
    machine.loader().clear(false);
    for (uint64_t addr : addresses)
        EXPECT_EQ(memory->getUInt8Value(addr), 0u) << addr;
    EXPECT_EQ(machine.word(16), static_cast<uint32_t>(machine.loader().getSystemDataAddress()));
}

TEST(SystemStubs, AddressesStoredIntoControlBlocks) {
    Machine machine;
    Memory* memory = machine.data().getMemory();
    const uint64_t dcb = 0x20000;
    memory->set(dcb, 0x55, 96);
    machine.loader().copySystemProgramAddress(dcb, SYSTEM_RUNTIME_GET);
    EXPECT_EQ(machine.bytes(dcb + 48, 5), (std::vector<uint8_t>{0x55, 0x00, 0x20, 0x08, 0x55}));
    machine.loader().copySystemProgramAddress(dcb, SYSTEM_RUNTIME_CHECK);
    EXPECT_EQ(machine.bytes(dcb + 53, 3), (std::vector<uint8_t>{0x00, 0x20, 0x14}));
    machine.loader().copySystemProgramAddress(dcb, SYSTEM_RUNTIME_SETL);
    EXPECT_EQ(machine.word(dcb + 76), 8216u);
    machine.loader().copySystemProgramAddress(dcb, SYSTEM_RUNTIME_NOTE);
    EXPECT_EQ(machine.word(dcb + 84), 8220u);
    machine.loader().copySystemProgramAddress(dcb, SYSTEM_RUNTIME_VSAM_IO);
    EXPECT_EQ(machine.word(dcb + 8), 8228u);
}

std::string text(Machine& machine, uint64_t addr, size_t count) {
    const std::vector<uint8_t> bytes = machine.bytes(addr, count);
    return std::string(bytes.begin(), bytes.end());
}

class ControlBlocks : public ::testing::Test {
protected:
    ScopedEnv system{"SG_CVT_SYSTEM_NAME", "SYSAB"};
    ScopedEnv programmer{"PROGRAMMERNAME", "A PROGRAMMER NAME LONGER THAN TWENTY"};
    ScopedEnv job{"JOBNAME", "PAYJOB"};
    ScopedEnv user{"EXEC_USERID", "USER1234"};
    ScopedEnv jobId{"JOBID", "JOB00042X"};
};

TEST_F(ControlBlocks, ChainsFromLowStorage) {
    Machine machine;
    const uint32_t a = machine.word(16); // the CVT pointer
    EXPECT_EQ(a, static_cast<uint32_t>(machine.loader().getSystemDataAddress()));
    EXPECT_EQ(machine.word(a), 536u);
    EXPECT_EQ(machine.word(536 + 4), a + 1280);      // current TCB
    EXPECT_EQ(machine.word(548), a + 3374);          // current ASCB
    const uint32_t xsft = machine.word(a + 772);
    EXPECT_EQ(machine.word(xsft + 244), 0x0316u);    // TIMEUSED
    EXPECT_EQ(machine.word(xsft + 304), 0x0321u);    // TIME
    EXPECT_EQ(text(machine, a + 340, 8), "SYSAB   ");
    const uint32_t amcbs = machine.word(a + 256);
    EXPECT_EQ(machine.word(amcbs + 12), 8232u);

    const uint32_t tcb = machine.word(540);
    EXPECT_EQ(machine.word(tcb + 124), 0u);
    const uint32_t jscb = machine.word(tcb + 180);
    const uint32_t jct = machine.word(jscb + 260);
    const uint32_t act = machine.word(jct + 55);
    EXPECT_EQ(act, a + 2244);
    EXPECT_EQ(text(machine, act + 24, 20), "A PROGRAMMER NAME LO");
    const uint32_t ssib = machine.word(jscb + 316);
    EXPECT_EQ(ssib, a + 4534);
    EXPECT_EQ(text(machine, ssib + 12, 8), "JOB00042");
    const uint32_t tct = machine.word(tcb + 164);
    const uint32_t job = machine.word(tct + 28);
    EXPECT_EQ(text(machine, job, 8), "PAYJOB  ");
    EXPECT_EQ(text(machine, job + 20, 8), "IDR500AT");
    const uint32_t asxb = machine.word(machine.word(548) + 108);
    EXPECT_EQ(text(machine, asxb + 192, 8), std::string("USER123") + '\0');

    // Batch: TCBEXT2 points nowhere and TCBCAUF is empty.
    const uint32_t ext2 = machine.word(tcb + 208);
    EXPECT_EQ(machine.word(ext2 + 20), 0u);
    EXPECT_EQ(machine.word(a + 3311), 0u);
}

TEST_F(ControlBlocks, JobRecordHoldsTheTimeAndDateOfTheBuild) {
    const std::time_t before = std::time(nullptr);
    Machine machine;
    const std::time_t after = std::time(nullptr);
    const uint32_t job = machine.word(machine.word(machine.word(540) + 164) + 28);
    const uint32_t seconds = machine.word(job + 8);
    const uint32_t date = machine.word(job + 12);
    bool matches = false;
    for (std::time_t t : {before, after}) {
        std::tm local{};
        localtime_r(&t, &local);
        matches = matches || (seconds == Smf20::secondsOfDay(local) && date == Smf20::packedDate(local));
    }
    EXPECT_TRUE(matches) << seconds << " " << std::hex << date;
}

TEST_F(ControlBlocks, OnlineAfterClear) {
    Machine machine;
    machine.data().clear();
    ScopedEnv system2("SG_CVT_SYSTEM_NAME", std::nullopt);
    machine.loader().clear(true);
    const uint32_t a = machine.word(16);
    EXPECT_EQ(a, static_cast<uint32_t>(machine.loader().getSystemDataAddress()));
    EXPECT_EQ(text(machine, a + 340, 8), "        ");
    const uint32_t tcb = machine.word(540);
    EXPECT_EQ(tcb, a + 1280);
    const uint32_t cauf = machine.word(machine.word(tcb + 208) + 20);
    EXPECT_EQ(cauf, a + 3311);
    EXPECT_EQ(text(machine, cauf, 5), std::string("AFCX") + '\0');
    EXPECT_EQ(machine.word(machine.word(a + 256) + 12), 8232u);
}

// Dates and times of the job record from a local time, against the calendar.
struct DateCase {
    int year, month, day, hour, minute, second;
    uint32_t seconds;
    uint32_t packed;
};

TEST(JobRecordDate, DayOfTheYearFromTheCalendar) {
    const DateCase cases[] = {
        {2024, 3, 1, 14, 30, 5, 52205, 0x0124061F},  // leap year: 1 March is day 61
        {2023, 3, 1, 0, 0, 0, 0, 0x0123060F},        // other years: day 60
        {2100, 3, 1, 23, 59, 59, 86399, 0x0100060F}, // 2100 is not a leap year
        {2000, 12, 31, 12, 0, 0, 43200, 0x0100366F}, // 2000 is one
        {2100, 12, 31, 0, 0, 1, 1, 0x0100365F},
        {1999, 1, 1, 0, 1, 0, 60, 0x0199001F},
    };
    for (const DateCase& c : cases) {
        std::tm tm{};
        tm.tm_year = c.year - 1900;
        tm.tm_mon = c.month - 1;
        tm.tm_mday = c.day;
        tm.tm_hour = c.hour;
        tm.tm_min = c.minute;
        tm.tm_sec = c.second;
        const std::time_t t = timegm(&tm); // fills tm_yday from the calendar
        std::tm local{};
        gmtime_r(&t, &local);
        EXPECT_EQ(Smf20::secondsOfDay(local), c.seconds) << c.year;
        EXPECT_EQ(Smf20::packedDate(local), c.packed) << c.year << "-" << c.month << "-" << c.day;
    }
}

} // namespace
} // namespace tavix::test
