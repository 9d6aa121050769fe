// Registers (sub-word writes, address masking, the storage-order view), the
// PSW, and the linkage stack of the data area.
#include <cstdint>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "support/ChildProcess.h"
#include "vm/DataArea.h"
#include "vm/PSW.h"
#include "vm/Register.h"

using namespace tavix::vm;

namespace tavix {
namespace {

// Checks the state an emulated program runs on: what a register holds after narrow and address
// writes, what clearing the PSW or the whole data area resets, and what the linkage stack saves
// and gives back. Tests build their own objects, so none depends on another's order. Most first
// fill the state with telling values, then act and compare exact results, so that a kept bit can
// be told from a cleared one. Calls that end the process run in a child, whose status and output
// are compared.
TEST(Register, NewRegisterHasNumber255AndValue0) {
    Register r;
    EXPECT_EQ(r.getRegNo(), 255);
    EXPECT_EQ(r.getUInt64Value(), 0u);
}

TEST(Register, SubWordWritesKeepTheOtherBits) {
    struct Case {
        const char* name;
        void (*write)(Register&);
        uint64_t expected;
    };
    const std::vector<Case> cases = {
        {"32-bit", [](Register& r) { r.setUInt32Value(0xAABBCCDD); }, 0x11223344AABBCCDDull},
        {"signed 32-bit", [](Register& r) { r.setInt32Value(-1); }, 0x11223344FFFFFFFFull},
        {"16-bit", [](Register& r) { r.setUInt16Value(0xEEFF); }, 0x112233445566EEFFull},
        {"8-bit", [](Register& r) { r.setUInt8Value(0xEE); }, 0x11223344556677EEull},
        {"signed 8-bit", [](Register& r) { r.setInt8Value(-2); }, 0x11223344556677FEull},
        {"64-bit", [](Register& r) { r.setInt64Value(-2); }, 0xFFFFFFFFFFFFFFFEull},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Register r;
        // The eight bytes all differ, so a write that is too wide or lands in the wrong place
        // shows up. Writing -1 as 32 bits must give 0x11223344FFFFFFFF: the sign does not spread
        // into the upper half.
        r.setUInt64Value(0x1122334455667788ull);
        c.write(r);
        EXPECT_EQ(r.getUInt64Value(), c.expected);
    }
}

TEST(Register, ReadsTakeTheLowOrderBits) {
    Register r;
    // The low 32, 16 and 8 bits (0xFFFF8081, 0x8081, 0x81) each have their top bit set, as does
    // the whole value. Signed reads must therefore come out negative, while unsigned reads must
    // not be sign-extended.
    r.setUInt64Value(0x80000000FFFF8081ull);
    EXPECT_EQ(r.getUInt32Value(), 0xFFFF8081u);
    EXPECT_EQ(r.getInt32Value(), static_cast<int32_t>(0xFFFF8081u));
    EXPECT_EQ(r.getInt16Value(), static_cast<int16_t>(0x8081));
    EXPECT_EQ(r.getUInt8Value(), 0x81);
    EXPECT_EQ(r.getInt8Value(), static_cast<int8_t>(0x81));
    EXPECT_LT(r.getInt64Value(), 0);
}

TEST(Register, AddressValueIsMaskedByMode) {
    Register r;
    r.setUInt64Value(~uint64_t{0});
    EXPECT_EQ(r.getAddressValue(AMODE_24), 0xFFFFFFu);
    EXPECT_EQ(r.getAddressValue(AMODE_31), 0x7FFFFFFFu);
    EXPECT_EQ(r.getAddressValue(AMODE_64), ~uint64_t{0});
    EXPECT_EQ(r.getAddressValue(AMODE_ANY), ~uint64_t{0});

    // The register still holds all ones here. Unlike a 32-bit write, an address write replaces all
    // 64 bits: 0x12345678 loses its top byte to the 24-bit mask and nothing of the old upper half
    // remains.
    r.setAddressValue(0x12345678, AMODE_24);
    EXPECT_EQ(r.getUInt64Value(), 0x345678u);
    // Refilled with ones because the previous write left the upper bits zero, which would hide a
    // 31-bit write that fails to clear them.
    r.setUInt64Value(~uint64_t{0});
    r.setAddressValue(0xFFFFFFFF, AMODE_31);
    EXPECT_EQ(r.getUInt64Value(), 0x7FFFFFFFu);
    r.setAddressValue(0x123456789ull, AMODE_64);
    EXPECT_EQ(r.getUInt64Value(), 0x123456789ull);
}

TEST(Register, ValueAddressShowsTheBytesInStorageOrder) {
    Register r;
    r.setUInt64Value(0x0102030405060708ull);
    const uint8_t* v = r.getRegisterValueAddress();
    EXPECT_EQ(std::vector<uint8_t>(v, v + 8), (std::vector<uint8_t>{1, 2, 3, 4, 5, 6, 7, 8}));
    r.setUInt8Value(0xFF);
    // The address is fetched again after the write, so the test does not promise that a pointer
    // taken earlier follows later changes.
    v = r.getRegisterValueAddress();
    EXPECT_EQ(v[7], 0xFF);
}

TEST(Psw, ClearZeroesEverythingButTheExitFlag) {
    PSW psw;
    EXPECT_EQ(psw.getAMODE(), AMODE_24);
    psw.setCC(3);
    psw.setPC(0x123456);
    psw.setAMODE(AMODE_31);
    psw.setKey(8);
    psw.setProgramMask(0xF);
    psw.setAsc(1);
    // This flag is the one setting that must survive the clear below, so code that reuses a PSW
    // cannot count on clear() to reset it.
    psw.SetVmExit(true);
    psw.clear();
    EXPECT_EQ(psw.getCC(), 0);
    EXPECT_EQ(psw.getPC(), 0);
    EXPECT_EQ(psw.getAMODE(), AMODE_24);
    EXPECT_EQ(psw.getKey(), 0);
    EXPECT_EQ(psw.getProgramMask(), 0);
    EXPECT_EQ(psw.getAsc(), 0);
    EXPECT_TRUE(psw.IsVmExit());
}

TEST(DataAreaState, RegistersAreNumberedAndStateStartsFresh) {
    DataArea area;
    for (int n = 0; n < 16; ++n) {
        EXPECT_EQ(area.getRegister(n)->getRegNo(), n);
        EXPECT_EQ(area.getFloatingPointRegister(n)->getRegNo(), n);
    }
    EXPECT_EQ(area.getFloatingPointControlRegister()->getRegNo(), 0);
    // The stack starts at the highest 24-bit address, while the 31-bit heap starts one byte above
    // it, at 0x1000000.
    EXPECT_EQ(area.getStackPointer(), 0xFFFFFF);
    EXPECT_EQ(area.getHeapPointer24(), 8196);
    EXPECT_EQ(area.getHeapPointer31(), 0x1000000);
}

TEST(DataAreaState, ClearKeepsStorageRegistersAndHeapPointers) {
    DataArea area;
    area.getMemory()->setUInt32Value(0x2000000, 0xCAFEBABE);
    area.getRegister(5)->setUInt64Value(55);
    area.getPSW()->setPC(1234);
    area.getPSW()->setCC(2);
    area.getPSW()->setAMODE(AMODE_31);
    area.allocHeap(100, false, AMODE_24);
    area.lowerStackPointer(100);
    // The push has to succeed, since otherwise the size of 0 checked after the clear would prove
    // nothing.
    ASSERT_TRUE(area.pushLinkageStackEntry());
    // Read after the allocation, so the comparison below is with the pointer as the program left
    // it, not with its starting value.
    const int64_t heap24 = area.getHeapPointer24();

    area.clear();
    EXPECT_EQ(area.getMemory()->getUInt32Value(0x2000000), 0xCAFEBABEu);
    EXPECT_EQ(area.getRegister(5)->getUInt64Value(), 55u);
    EXPECT_EQ(area.getPSW()->getPC(), 0);
    EXPECT_EQ(area.getPSW()->getCC(), 0);
    EXPECT_EQ(area.getPSW()->getAMODE(), AMODE_24);
    EXPECT_EQ(area.getStackPointer(), 0xFFFFFF);
    EXPECT_EQ(area.getHeapPointer24(), heap24);
    EXPECT_EQ(area.getLinkageStackSize(), 0u);
}

TEST(LinkageStack, PopRestoresRegisters2To14AndThePswButNot0_1_15) {
    DataArea area;
    for (int n = 0; n < 16; ++n) area.getRegister(n)->setUInt64Value(100 + n);
    PSW* psw = area.getPSW();
    psw->setCC(1);
    psw->setAMODE(AMODE_31);
    psw->setPC(0x5000);
    ASSERT_TRUE(area.pushLinkageStackEntry());

    // New values in the 900s tell restored registers from untouched ones: after the pop register 2
    // must read 102 again, while register 1 stays at 901.
    for (int n = 0; n < 16; ++n) area.getRegister(n)->setUInt64Value(900 + n);
    psw->setCC(3);
    psw->setAMODE(AMODE_64);
    psw->setPC(0x9000);
    area.popLinkageStackEntry();

    EXPECT_EQ(area.getRegister(0)->getUInt64Value(), 900u);
    EXPECT_EQ(area.getRegister(1)->getUInt64Value(), 901u);
    for (int n = 2; n <= 14; ++n) EXPECT_EQ(area.getRegister(n)->getUInt64Value(), 100u + n) << n;
    EXPECT_EQ(area.getRegister(15)->getUInt64Value(), 915u);
    EXPECT_EQ(psw->getCC(), 1);
    EXPECT_EQ(psw->getAMODE(), AMODE_31);
    EXPECT_EQ(psw->getPC(), 0x5000);
    EXPECT_EQ(area.getLinkageStackSize(), 0u);
}

TEST(LinkageStack, ExtractRegisterWrapsFrom15To0) {
    DataArea area;
    // The bit above the low 32 shows whether an extraction is narrow: with the flag true, only
    // 0x00002000 may reach register 14.
    area.getRegister(14)->setUInt64Value(0x0000000100002000ull);
    for (int n = 0; n < 14; ++n) area.getRegister(n)->setUInt64Value(0x10 + n);
    ASSERT_TRUE(area.pushLinkageStackEntry());
    // The marked upper halves must survive a 32-bit extraction, and a register outside the range
    // keeps the whole pattern.
    for (int n = 0; n < 16; ++n) area.getRegister(n)->setUInt64Value(0xAAAAAAAA00000000ull);

    const LinkageStackEntry entry = area.loadLinkageStackEntry(area.getLinkageStackSize() - 1);
    // A first register above the last one wraps, so 14 to 1 covers 14, 15, 0 and 1.
    entry.extractRegister(&area, 14, 1, true);
    EXPECT_EQ(area.getRegister(14)->getUInt64Value(), 0xAAAAAAAA00002000ull);
    EXPECT_EQ(area.getRegister(0)->getUInt64Value(), 0xAAAAAAAA00000010ull);
    EXPECT_EQ(area.getRegister(1)->getUInt64Value(), 0xAAAAAAAA00000011ull);
    EXPECT_EQ(area.getRegister(2)->getUInt64Value(), 0xAAAAAAAA00000000ull); // outside the range

    // With the flag false all 64 bits are replaced, so the marker in the upper half of register 3
    // disappears.
    entry.extractRegister(&area, 3, 3, false);
    EXPECT_EQ(area.getRegister(3)->getUInt64Value(), 0x13u);
}

TEST(LinkageStack, AFullStackTakesNoMoreEntries) {
    DataArea area;
    for (std::size_t n = 0; n < DataArea::kLinkageStackCapacity; ++n) ASSERT_TRUE(area.pushLinkageStackEntry()) << n;
    // The stacked entries all hold 0 in register 5, so getting 77 back after the pop would mean
    // that the refused push had overwritten the top entry.
    area.getRegister(5)->setUInt64Value(77);
    EXPECT_FALSE(area.pushLinkageStackEntry());
    EXPECT_EQ(area.getLinkageStackSize(), DataArea::kLinkageStackCapacity);
    area.popLinkageStackEntry();
    EXPECT_EQ(area.getRegister(5)->getUInt64Value(), 0u); // the entry on top is the last one taken
    EXPECT_TRUE(area.pushLinkageStackEntry());
}

TEST(LinkageStack, EntryBeyondTheStackEndsTheProcess) {
    DataArea area;
    // Entry numbers start at 0 and must be below the stack size, so on an empty stack even 0 is
    // out of range. The child keeps the exit from ending the test program itself.
    const auto r = test::runInChild([&] { (void)area.loadLinkageStackEntry(0); });
    EXPECT_EQ(r.status, 255);
    EXPECT_EQ(r.output, "PC: entry for linkage stack entry number is not found\n");
    const auto pop = test::runInChild([&] { area.popLinkageStackEntry(); });
    EXPECT_EQ(pop.status, 255);
    EXPECT_EQ(pop.output, "PR: linkage stack is empty\n");
}

} // namespace
} // namespace tavix
