// TVXDBGREG and TVXDBGMEM: the exact lines they write, the watches, log level
// and debug status they set, and dumps at the end of storage (checked before
// any byte is read). The instructions run in children of this process, with
// their standard output captured; the symbol layout runs a program through
// vm_runner.
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>

#include <gtest/gtest.h>

#include "InsnCases.h"
#include "support/PlacedRun.h"
#include "support/TavixaRun.h"
#include "support/TempDir.h"
#include "support/VmRunnerRun.h"
#include "vm/DataArea.h"
#include "vm/Interpreter.h"
#include "vm/Logger.h"
#include "vm/VM.h"
#include "vm/debug/DebugManager.h"

using namespace tavix::vm;

namespace tavix::test {
namespace {

constexpr uint64_t kData = 0x200100;

// Places `hex` at kPlacedAt, lets `setup` prepare the machine in 31-bit mode
// and runs `count` instructions in a child; `after` may print what the
// instructions left.
ChildResult runIn31(const std::string& hex, int count, const std::function<void(VM*)>& setup,
                    const std::function<void(VM*)>& after = nullptr, unsigned timeout = 30) {
    return runPlacedInChild({.hex = hex, .mode = AMODE_31, .setup = setup, .count = count}, after, timeout);
}

const std::string kHelp = "TVXDBGREG[0-15]: PRINT GPR0~GPR15\n"
                          "TVXDBGREG[16]: PRINT ALL GPR\n"
                          "TVXDBGREG[100-115]: WATCH GPR0~GPR15\n"
                          "TVXDBGREG[200-209]: SET TAVIX_LOG_LEVEL 0~9\n"
                          "TVXDBGREG[210]: ACTIVATE LOOP FOR GDB\n"
                          "TVXDBGREG[255]: FORCE ASSERT TO GENERATE CORE FILE\n";

TEST(DebugPseudoTest, RegisterRequests) {
    // 3, 16, 255, the unassigned 99 116 199 211 219 221 254, 103 twice, 205 (220: below).
    const std::string code = "FE03" "FE10" "FEFF" "FE63" "FE74" "FEC7" "FED3" "FEDB" "FEDD" "FEFE" "FE67" "FE67"
                             "FECD";
    const ChildResult child = runIn31(
        code, 13,
        [](VM* vm) {
            for (int n = 0; n < 16; ++n)
                vm->getDataArea()->getRegister(n)->setUInt64Value(0x0101010101010101ull * static_cast<uint64_t>(n));
            vm->getDataArea()->getRegister(3)->setUInt64Value(1);
            vm->getDataArea()->getPSW()->setCC(2);
        },
        [](VM* vm) {
            DataArea* data = vm->getDataArea();
            bool kept = data->getRegister(3)->getUInt64Value() == 1;
            for (int n = 0; n < 16; ++n)
                if (n != 3) kept = kept && data->getRegister(n)->getUInt64Value() == 0x0101010101010101ull * n;
            std::printf("level=%llu status=%d cc=%d PC=%llx registers kept=%d\n",
                        static_cast<unsigned long long>(Logger::getInstance()->getLogLevel()),
                        static_cast<int>(DebugManager::GetInstance()->GetDebugStatus()), data->getPSW()->getCC(),
                        static_cast<unsigned long long>(data->getPSW()->getPC()), kept ? 1 : 0);
        });
    EXPECT_EQ(child.status, 0) << child.output;

    std::string expected = "Reg=[03], Hex=[0x0000000000000001], CC=[2]\n";
    for (int n = 0; n < 16; ++n) {
        char line[64];
        const unsigned long long v = n == 3 ? 1 : 0x0101010101010101ull * static_cast<unsigned long long>(n);
        std::snprintf(line, sizeof line, "Reg=[%02d], Hex=[0x%016llx]\n", n, v);
        expected += line;
    }
    expected += "CC=[2]\nAMODE=[1]\n";
    expected += "TAVIX: TVXDBGREG[255], FORCE ASSERT TO GENERATE CORE FILE\n";
    for (int v : {99, 116, 199, 211, 219, 221, 254})
        expected += "TAVIX: TVXDBGREG[" + std::to_string(v) + "] HAS NO EFFECT\n" + kHelp;
    expected += "TAVIX: TVXDBGREG[103], ADD WATCH REGISTER [3]\nTAVIX: WATCHING REGISTER = R3\n";
    // The watch reports register 3 before the next instruction.
    expected += "REG = [3]\nOLD=[0x0000000000000000]\nNEW=[0x0000000000000001]\n";
    expected += "TAVIX: TVXDBGREG[103], ADD WATCH REGISTER [3]\n";
    expected += "TAVIX: TVXDBGREG[205], SET TAVIX_LOG_LEVEL[5]\n";
    expected += "level=5 status=0 cc=2 PC=20001a registers kept=1\n";
    EXPECT_EQ(child.output, expected);
}

// 220 hands the program to the debug server: the next instruction would stop
// (the sessions in vm_debug show that); here only the request itself runs.
TEST(DebugPseudoTest, ConnectRequestStopsBeforeTheNextInstruction) {
    const ChildResult child = runIn31("FEDC", 1, [](VM*) {}, [](VM*) {
        std::printf("status=%d slow path=%d\n", static_cast<int>(DebugManager::GetInstance()->GetDebugStatus()),
                    Logger::getInstance()->isSlowPath() ? 1 : 0);
    });
    EXPECT_EQ(child.status, 0) << child.output;
    EXPECT_EQ(child.output, "TAVIX: TVXDBGREG[220], CONNECT DEBUGGER\nstatus=1 slow path=1\n");
}

TEST(DebugPseudoTest, HostDebuggerRequestHoldsTheProgram) {
    const ChildResult child = runIn31(
        "FED2", 1, [](VM*) {}, [](VM*) { std::printf("went on\n"); }, 1);
    EXPECT_EQ(child.signal, SIGALRM) << child.output;
    EXPECT_EQ(child.output, "TAVIX: TVXDBGREG[210], ACTIVATE LOOP FOR GDB\n");
}

TEST(DebugPseudoTest, StorageLayoutsAndWatches) {
    // A2 = 0, 1, 2, 3 and 7 on 4 bytes at kData; a watch whose size word
    // holds 40008 (8 bytes) at kData, one of 10005 bytes (5 dumped) on zeros,
    // the first again (no new watch).
    const std::string code = "FF0350000000" "FF0350000001" "FF0350000002" "FF0350000003" "FF0350000007"
                             "FF0050005100" "FF0060005104" "FF0050005100";
    const ChildResult child = runIn31(code, 8, [](VM* vm) {
        DataArea* data = vm->getDataArea();
        placeHex(*data->getMemory(), kData, "4142434445464748");
        placeHex(*data->getMemory(), kData + 0x100, "00009C48" "00002715");
        data->getRegister(5)->setUInt64Value(kData);
        data->getRegister(6)->setUInt64Value(0x201000);
    });
    EXPECT_EQ(child.status, 0) << child.output;
    const std::string addr = "Addr=[0000000002097408], ";
    const std::string expected =
        "Length=[0000000000000004], Hex=[0x41424344]\n"
        "Length=[0000000000000004], Hex=[0x41424344], Char=[ABCD]\n" +
        addr + "Length=[0000000000000004], Hex=[0x41424344], Char=[ABCD]\n" +
        "Program=[NOT FOUND SYMBOL  ], Symbol=[NOT FOUND SYMBOL  ], Length=[0000000000000004], Hex=[0x41424344]\n"
        "TAVIX: INVALID SECOND OPERAND VALUE IN TVXDBGMEM (7)\n" +
        addr + "TAVIX: WATCHING LOCATION:LENGTH  = 2097408:8\n" +
        "Length=[0000000000000008], Hex=[0x4142434445464748]\n"
        // Before the next instruction: the new watch sees its bytes as changed.
        "Addr = [2097408], SIZE = [8]\nOLD=[0x0000000000000000]\nNEW=[0x4142434445464748]\n"
        "Addr=[0000000002101248], TAVIX: WATCHING LOCATION:LENGTH  = 2101248:10005\n"
        "Length=[0000000000010005], Hex=[0x0000000000]\n" +
        addr + "Length=[0000000000000008], Hex=[0x4142434445464748]\n";
    EXPECT_EQ(child.output, expected);
}

struct RangeCase {
    const char* what;
    const char* hex; // one TVXDBGMEM; A1 from register 5, A2 from register 6
    AddressModeType mode;
    uint64_t r5;
    uint64_t r6;
    const char* fault;  // shown address; null: allowed
    std::string output; // the line when allowed
};

TEST(DebugPseudoTest, DumpsAtTheEndOfStorage) {
    const RangeCase cases[] = {
        {"4 bytes ending at the last byte", "FF0350000001", AMODE_31, 0x3FFFFFFB, 0, nullptr,
         "Length=[0000000000000004], Hex=[0x00000000], Char=[" + std::string(4, '\0') + "]\n"},
        {"8 bytes crossing the end", "FF0750000000", AMODE_31, 0x3FFFFFFC, 0, "1073741820", ""},
        {"256 bytes crossing the end", "FFFF50000002", AMODE_31, 0x3FFFFF80, 0, "1073741696", ""},
        {"a negative 64-bit address", "FF0050000000", AMODE_64, 0xFFFFFFFFFFFFFFF8ull, 0, "-8", ""},
        {"a watch crossing the end", "FF0050006000", AMODE_31, 0x3FFFFFF0, kData, "1073741808", ""},
        {"a size word crossing the end", "FF0050006000", AMODE_31, kData, 0x3FFFFFFE, "1073741822", ""},
    };
    for (const RangeCase& c : cases) {
        SCOPED_TRACE(c.what);
        const ChildResult child = runIn31(c.hex, 1, [&](VM* vm) {
            DataArea* data = vm->getDataArea();
            placeHex(*data->getMemory(), kData, "00000064"); // a watch of 100 bytes
            data->getPSW()->setAMODE(c.mode);
            data->getRegister(5)->setUInt64Value(c.r5);
            data->getRegister(6)->setUInt64Value(c.r6);
        });
        if (c.fault == nullptr) {
            EXPECT_EQ(child.status, 0);
            EXPECT_EQ(child.output, c.output);
        } else {
            EXPECT_TRUE(refusedAccess(child.status, child.output, c.fault));
        }
    }
}

// Layout 3 names the program and the symbol defined at the first operand.
TEST(DebugPseudoTest, SymbolLayoutNamesProgramAndSymbol) {
    TempDir dir;
    const Assembly as = assemble(dir, "DBGP",
                                 "DBGP     CSECT\n"
                                 "         USING DBGP,15\n"
                                 "         TVXDBGMEM FLD(5),3\n"
                                 "         TVXDBGMEM FLD+1(2),3\n"
                                 "         SR    15,15\n"
                                 "         BCR   15,14\n"
                                 "FLD      DC    C'HELLO'\n"
                                 "         END\n");
    ASSERT_EQ(as.run.status, 0) << as.run.out << as.run.err;
    const RunResult run = runVmRunner(dir.path().string(), {"DBGP"});
    EXPECT_EQ(run.status, 0) << run.out << run.err;
    EXPECT_NE(run.out.find("Program=[DBGP              ], Symbol=[FLD               ], "
                           "Length=[0000000000000005], Hex=[0x48454c4c4f]\n"
                           "Program=[NOT FOUND SYMBOL  ], Symbol=[NOT FOUND SYMBOL  ], "
                           "Length=[0000000000000002], Hex=[0x454c]\n"),
              std::string::npos)
        << run.out;
}

} // namespace
} // namespace tavix::test
