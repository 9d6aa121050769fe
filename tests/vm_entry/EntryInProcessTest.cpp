// The exported functions called in this process (no fatal path here): parameter
// push/pop shared with a running program, program information, loading, the
// addressing mode across runs and clears, and the host call parameters.
#include <arpa/inet.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>

#include <gtest/gtest.h>

#include "EntryFixtures.h"
#include "host/Marl.h"
#include "vm/DataArea.h"
#include "vm/Interpreter.h"
#include "vm/Loader.h"
#include "vm/Runtime/CicsRuntime.h"
#include "vm/TavixVM.h"
#include "vm/VM.h"

using namespace tavix::vm;

namespace tavix::test {
namespace {

class InProcessEntry : public ::testing::Test {
protected:
    void SetUp() override {
        setenv("STEPLIB", assembledEntryFixtures().c_str(), 1);
        unsetenv("LD_LIBRARY_PATH");
        unsetenv("TAVIX_LOG");
        TAVIX_VM_CLEAR();
    }
};

TEST_F(InProcessEntry, PushedBufferIsSharedWithTheProgramAndCopiedBackAtTheLastPop) {
    char buffer[4] = {'A', 'B', 'C', 'D'};
    const unsigned int pushed = TAVIX_PUSH_PARAM(buffer, 4);
    ASSERT_NE(pushed, 0u);
    // Network byte order: in memory the most significant address byte comes first.
    const uint32_t addr = ntohl(pushed);
    unsigned char inMemory[4];
    std::memcpy(inMemory, &pushed, 4);
    EXPECT_EQ(inMemory[0], addr >> 24);
    EXPECT_EQ(inMemory[3], addr & 0xFF);
    EXPECT_EQ(TAVIX_PUSH_PARAM(buffer, 4), pushed);

    // The program gets the pushed address as its parameter and stores X'5A' there.
    uint32_t holder = pushed;
    tavix_param param{4, 0, reinterpret_cast<char*>(&holder), nullptr};
    EXPECT_EQ(TAVIX_VM_ENTRY("POKE", &param, 1), 0);
    EXPECT_EQ(buffer[0], 'A'); // not copied back before a pop

    EXPECT_EQ(TAVIX_POP_PARAM(pushed), nullptr);
    EXPECT_EQ(buffer[0], 0x5A);
    EXPECT_EQ(TAVIX_POP_PARAM(pushed), buffer);
}

TEST_F(InProcessEntry, PushOfAStoragePointerGivesItsAddressWithoutACopy) {
    char* inside = TAVIX_GET_VIRTUAL_ADDR(0x2000000);
    const unsigned int pushed = TAVIX_PUSH_PARAM(inside, 16);
    EXPECT_EQ(ntohl(pushed), 0x2000000u);
    EXPECT_EQ(TAVIX_POP_PARAM(pushed), inside);

    char buffer[4] = {};
    EXPECT_EQ(TAVIX_PUSH_PARAM(buffer, 0), 0u);
    EXPECT_EQ(TAVIX_PUSH_PARAM(nullptr, 4), 0u);
    EXPECT_EQ(TAVIX_POP_PARAM(0), nullptr);
    EXPECT_EQ(TAVIX_POP_PARAM(htonl(0x123456)), TAVIX_GET_VIRTUAL_ADDR(0x123456));
}

TEST_F(InProcessEntry, CicsAreasArePushedIntoTheHeapAndKeptUntilClear) {
    char cwa[16] = "COMMON WORK";
    char eib[8] = "EIBAREA";
    TAVIX_PUSH_CICS_CWA(cwa, 16);
    TAVIX_PUSH_CICS_EIB_(eib, 8);
    CicsRuntime* cics = CicsRuntime::getInstance(VM::getVMInstance(false)->getInterpreter());
    const CicsBlock& block = cics->getBlock(CicsRuntime::CICS_CWA);
    EXPECT_EQ(block.ptr, cwa);
    EXPECT_EQ(block.len, 16);
    ASSERT_NE(block.addr, 0u);
    EXPECT_EQ(std::memcmp(TAVIX_GET_VIRTUAL_ADDR(static_cast<unsigned>(block.addr)), "COMMON WORK", 11), 0);
    EXPECT_EQ(cics->getBlock(CicsRuntime::CICS_EIB).ptr, eib);

    // The pops change nothing: the area stays pushed.
    TAVIX_POP_CICS_CWA(cwa);
    TAVIX_POP_CICS_EIB(eib);
    EXPECT_EQ(cics->getBlock(CicsRuntime::CICS_CWA).ptr, cwa);
    EXPECT_EQ(TAVIX_PUSH_PARAM(cwa, 16), htonl(static_cast<uint32_t>(block.addr)));
}

TEST_F(InProcessEntry, TheStubAreaIsNeverHandedOutAcrossClears) {
    DataArea* area = VM::getVMInstance(false)->getDataArea();
    Loader* loader = VM::getVMInstance(false)->getLoader();
    for (int round = 0; round < 3; ++round) {
        // Blocks of the stub area's class, obtained every way, lie elsewhere.
        for (int i = 0; i < 4; ++i) {
            const uint64_t getmain = area->addMain(166, AMODE_24);
            const uint64_t block = area->allocHeap(200, false, AMODE_24);
            EXPECT_TRUE(getmain + 256 <= 8196 || getmain >= 8196 + 256) << getmain;
            EXPECT_TRUE(block + 256 <= 8196 || block >= 8196 + 256) << block;
        }
        EXPECT_EQ(loader->findSystemProgramAddr(SYSTEM_RUNTIME_TIME), 8312);
        EXPECT_EQ(loader->findGlobalEntry("DFHEAI0"), 8350);
        TAVIX_VM_CLEAR();
    }
}

TEST_F(InProcessEntry, HostCopyIntoStorage) {
    char text[] = "COPIED";
    TAVIX_COPY_VIRTUAL_TO_TAVIX(0x2100000, text, 6);
    EXPECT_EQ(std::memcmp(TAVIX_GET_VIRTUAL_ADDR(0x2100000), "COPIED", 6), 0);
}

TEST_F(InProcessEntry, ProgramInformationOfProgramsAndEntries) {
    ASSERT_EQ(TAVIX_VM_ENTRY("REGS", "RETR1", nullptr, 0), 0);
    void* ptr = reinterpret_cast<void*>(1);
    int size = -1;
    EXPECT_EQ(TAVIX_GET_PROGRAM_INFO("REGS", ptr, size), 0);
    ASSERT_NE(ptr, nullptr);
    EXPECT_EQ(std::memcmp(ptr, "\x18\xF1\x07\xFE", 4), 0); // LR 15,1; BR 14
    EXPECT_EQ(size, 40);

    EXPECT_EQ(TAVIX_GET_PROGRAM_INFO("RETR13", ptr, size), 0);
    ASSERT_NE(ptr, nullptr);
    EXPECT_EQ(std::memcmp(ptr, "\x18\xFD", 2), 0); // LR 15,13
    EXPECT_EQ(size, 0); // an entry, not a program

    EXPECT_EQ(TAVIX_GET_PROGRAM_INFO("UNKNOWN", ptr, size), 0);
    EXPECT_EQ(ptr, nullptr);
    EXPECT_EQ(size, 0);
}

TEST_F(InProcessEntry, LoadFromADirectoryList) {
    const std::string list = "/nonexistent:" + assembledEntryFixtures().string();
    const int addr = TAVIX_VM_LOAD("COUNT", list.c_str());
    EXPECT_GT(addr, 8192);
    EXPECT_EQ(TAVIX_VM_LOAD("COUNT", ""), addr); // already loaded
    EXPECT_EQ(TAVIX_VM_LOAD("MISSING", list.c_str()), -1);
    EXPECT_EQ(TAVIX_VM_LOAD("MISSING", ""), -1);
}

TEST_F(InProcessEntry, AddressingModeComesFromTheProgramOnlyAtTheFirstRunAfterAClear) {
    EXPECT_EQ(TAVIX_VM_ENTRY("AMODES", "TO24", nullptr, 0), 0); // leaves 24-bit mode
    EXPECT_EQ(TAVIX_VM_ENTRY("AMODES", "LAMASK", nullptr, 0), 0x00FFFFFF);
    TAVIX_VM_CLEAR();
    EXPECT_EQ(TAVIX_VM_ENTRY("AMODES", "LAMASK", nullptr, 0), 0x7FFFFFFF);
}

TEST_F(InProcessEntry, RegisterTextStaysValidUntilTheNextCall) {
    ASSERT_EQ(TAVIX_VM_ENTRY("REGS", "DUMP", nullptr, 0), 0);
    const std::string text = TAVIX_VM_DUMP_REG();
    EXPECT_NE(text.find("R10 = [0xffffffffffffffff]\n"), std::string::npos) << text;
    EXPECT_NE(text.find("R0 = [0x0]\n"), std::string::npos) << text;
    EXPECT_EQ(text.rfind("R15 = [0x0]\n"), text.size() - 12) << text;
}

TEST_F(InProcessEntry, LogLevelIsSetAndRead) {
    const int before = TAVIX_GET_LOGLEVEL();
    TAVIX_SET_LOGLEVEL(2);
    EXPECT_EQ(TAVIX_GET_LOGLEVEL(), 2);
    TAVIX_SET_LOGLEVEL(before);
}

TEST_F(InProcessEntry, ClearForgetsTheHostCallParameters) {
    const int sizes[] = {4, 8};
    ASSERT_EQ(marl_call_parm_set("ENTRY1", 2, sizes), 0);
    EXPECT_EQ(TAVIX_VM_CLEAR(), 0);
    int count = -1;
    EXPECT_EQ(marl_call_parm_get(0, nullptr, &count, nullptr), -1);
    EXPECT_EQ(count, 0);
}

} // namespace
} // namespace tavix::test
