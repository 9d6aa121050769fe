// The instruction loop step, the operation exception and SPIE exits, and the
// branch routing (exit address, stubs, native programs, fetch outside storage).
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <string>

#include "Machine.h"
#include "vm/InterruptHandler.h"
#include "vm/Runtime/CicsRuntime.h"

using namespace tavix::vm;

namespace tavix::test {
namespace {

bool contains(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

// Opcodes that no instruction row will ever take: the first byte alone, or a
// group with a member that is not part of the group.
const struct {
    const char* hex;
    // The opcode as the message shows it, in hex without leading zeros: 00 appears as 0, and 01 02
    // as 102. A group shows its first byte alone, so A7130000 gives A7.
    const char* opcode;
} kUndispatched[] = {
    {"80000000", "80"},         // SSM
    {"00000000", "0"},          // first byte 0
    {"0102", "102"},            // 01 group: a two-byte opcode
    {"A7130000", "A7"},         // the member is the low half of byte 1: A7x3 (TMHH)
    {"A7F70000", "A7"},         // A7x7 (BRCTG)
    {"A5550000", "A5"},         // A5x5 (NIHL)
    {"C00100000000", "C0"},     // C0x1 (LGFI)
    {"C2F000000000", "C2"},     // C2x0
    {"B2000000", "B2"},
    {"B9000012", "B9"},         // LPGR
    {"E5000000", "E5"},
    {"E31000000000", "E3"},
    {"EB1000000000", "EB"},
    {"E30000000003", "E3"},
};

TEST(InstructionDispatch, UndispatchedOpcodeEndsWithTheOperationException) {
    for (const auto& c : kUndispatched) {
        // No exit is set, so the exception ends the process with status X'C1' and the instruction
        // has to run in a child. It is placed at X'200000', outside any loaded program, which
        // gives the fixed location text in the message.
        const ChildResult r = runPlacedInChild({.hex = c.hex, .mode = AMODE_31});
        EXPECT_EQ(r.status, 0xC1) << c.hex;
        const std::string message = std::string("TAVIX: ABEND=S0C1 program check X'01': OPERATION EXCEPTION: OPCODE X'") +
                                    c.opcode + "' NOT SUPPORTED, at X'00200000' (IN NO PROGRAM)\n";
        EXPECT_TRUE(contains(r.output, message)) << c.hex << "\n" << r.output;
        EXPECT_TRUE(contains(r.output, "EXECUTED INSTRUCTION COUNT = [")) << r.output;
        EXPECT_TRUE(contains(r.output, " IEF450I - ABEND=S0C1\n")) << r.output;
    }
}

// Six instructions of 4, 4, 6, 6, 6 and 2 bytes, so the PC ends 28 bytes on. Their group members
// sit in different places: the low half of byte 1 for LHI and LLILF, the whole of byte 1 for LGR,
// the last byte for LG and MVIY.
TEST(InstructionDispatch, GroupMembersReachTheirInstructions) {
    Machine& m = Machine::get();
    const uint64_t data = kWorkArea + 0x100;
    // LHI 3,-2; LGR 4,3; LLILF 5,X'12345678'; LG 6,0(0,7); MVIY 8(7),X'AB'; LR 1,1 (primary table)
    m.place(kWorkArea, "A738FFFE" "B9040043" "C05F12345678" "E36070000004" "EBAB70080052" "1811");
    m.place(data, "0102030405060708");
    m.psw->setAMODE(AMODE_31);
    m.psw->setPC(kWorkArea);
    // LHI must replace the low word alone, so the high word is set first: -2 gives
    // X'11111111FFFFFFFE'. LLILF clears the high word instead.
    m.reg(3).setUInt64Value(0x1111111100000000);
    m.reg(7).setUInt64Value(data);
    for (int i = 0; i < 6; ++i) EXPECT_FALSE(m.interpreter->interpretInst());
    EXPECT_EQ(m.reg(3).getUInt64Value(), 0x11111111FFFFFFFEu);
    EXPECT_EQ(m.reg(4).getUInt64Value(), 0x11111111FFFFFFFEu);
    EXPECT_EQ(m.reg(5).getUInt64Value(), 0x12345678u);
    EXPECT_EQ(m.reg(6).getUInt64Value(), 0x0102030405060708u);
    EXPECT_EQ(m.memory->getUInt8Value(data + 8), 0xAB);
    EXPECT_EQ(static_cast<uint64_t>(m.psw->getPC()), kWorkArea + 4 + 4 + 6 + 6 + 6 + 2);
    for (int n : {3, 4, 5, 6, 7}) m.reg(n).setUInt64Value(0);
}

TEST(InstructionDispatch, CountsEveryInstructionBeforeRunningIt) {
    Machine& m = Machine::get();
    const ChildResult r = runInChild([&] {
        const uint64_t before = m.logger->getInstCount();
        // The exit is the address of the bad instruction itself, so each step raises the exception
        // and lands on it again. Neither step completes an instruction, yet the count must rise by
        // 2. The child keeps the exit and the placed bytes out of the shared machine.
        m.interpreter->getInterruptHandler()->set(InterruptHandler::OPERATION, kWorkArea);
        m.place(kWorkArea, "80000000");
        m.psw->setPC(kWorkArea);
        m.interpreter->interpretInst();
        m.interpreter->interpretInst();
        std::printf("counted %llu\n", static_cast<unsigned long long>(m.logger->getInstCount() - before));
    });
    EXPECT_TRUE(contains(r.output, "counted 2")) << r.output;
}

TEST(InstructionDispatch, SpieExitTakesTheOperationException) {
    Machine& m = Machine::get();
    InterruptHandler* handler = m.interpreter->getInterruptHandler();
    const uint64_t exitAddr = kWorkArea + 0x100;
    // With an exit set, the exception does not end the process: PC and register 15 receive the
    // exit address and register 14 is left alone. The exit stays set after use, which the second
    // undispatched instruction, placed at the exit, shows.
    handler->set(InterruptHandler::OPERATION, exitAddr);
    m.place(kWorkArea, "80000000");
    m.place(exitAddr, "B2000000");
    m.psw->setAMODE(AMODE_31);
    m.psw->setPC(kWorkArea);
    m.reg(14).setUInt64Value(0x1234);
    testing::internal::CaptureStdout();
    EXPECT_FALSE(m.interpreter->interpretInst());
    EXPECT_EQ(static_cast<uint64_t>(m.psw->getPC()), exitAddr);
    EXPECT_EQ(m.reg(15).getUInt64Value(), exitAddr);
    EXPECT_EQ(m.reg(14).getUInt64Value(), 0x1234u);
    // The exit itself holds an undispatched instruction: the same exit again.
    EXPECT_FALSE(m.interpreter->interpretInst());
    EXPECT_EQ(static_cast<uint64_t>(m.psw->getPC()), exitAddr);
    const std::string out = testing::internal::GetCapturedStdout();
    const std::string line = "SPIE = [" + std::to_string(exitAddr) + "], [1]\n";
    EXPECT_EQ(out, line + line);
    // The handler belongs to the shared machine; an exit left here would catch exceptions that
    // other tests expect to end the process.
    handler->clear();
    EXPECT_EQ(handler->get(InterruptHandler::OPERATION), 0u);
    m.reg(14).setUInt64Value(0);
    m.reg(15).setUInt64Value(0);
}

TEST(InstructionDispatch, InterruptCodesOutsideTheTableChangeNothing) {
    InterruptHandler* handler = Machine::get().interpreter->getInterruptHandler();
    // Codes 1 to 15 are interruption codes. Setting 0, 16 or -1 must be ignored, and get() must
    // return 0 for 0 and 16. The loop also visits the codes between, so it relies on earlier tests
    // having cleared their exits.
    handler->set(0, 4096);
    handler->set(16, 4096);
    handler->set(-1, 4096);
    for (int num = 0; num <= 16; ++num) EXPECT_EQ(handler->get(num), 0u) << num;
}

TEST(InstructionDispatch, InterruptsWithoutExitEndTheProcess) {
    Machine& m = Machine::get();
    // The status of a program check is X'C0' plus the code: 7 gives X'C7', 15 gives X'CF'. The
    // expected messages stop before the address, which depends on the PC. Codes outside 1 to 15
    // end with 255.
    const struct {
        int num;
        int status;
        const char* message;
    } cases[] = {
        {3, 0xC3, "TAVIX: ABEND=S0C3 program check X'03': EXECUTE EXCEPTION, at X'"},
        {7, 0xC7, "TAVIX: ABEND=S0C7 program check X'07': DATA EXCEPTION, at X'"},
        {9, 0xC9, "TAVIX: ABEND=S0C9 program check X'09': FIXED-POINT-DIVIDE EXCEPTION, at X'"},
        {15, 0xCF, "TAVIX: ABEND=S0CF program check X'0F': FLOATING-POINT-DIVIDE EXCEPTION, at X'"},
        // Not an interruption code: a failure of the machine.
        {0, 255, "TAVIX: interrupt num = [0]\nundefined interrunpt number\n"},
        {16, 255, "TAVIX: interrupt num = [16]\nundefined interrunpt number\n"},
    };
    for (const auto& c : cases) {
        const ChildResult r = runInChild([&] { m.interpreter->getInterruptHandler()->interrupt(c.num); });
        EXPECT_EQ(r.status, c.status) << c.num;
        EXPECT_TRUE(contains(r.output, c.message)) << c.num << "\n" << r.output;
    }
}

TEST(InstructionDispatch, FetchOutsideTheImageIsRefused) {
    Machine& m = Machine::get();
    // Refused addresses are shown as signed decimals, so X'FFFFFFFFFFFFFFFE' appears as -2. At
    // kSize - 4 the two placed bytes can be read, but an E3 instruction has six bytes; the address
    // shown is its start, 1073741819, not that of the first byte outside.
    const struct {
        uint64_t pc;
        const char* hex;
        const char* address;
    } cases[] = {
        {0x7FFFFFF0, nullptr, "2147483632"},   // a 31-bit target beyond the image
        {0xFFFFFFFFFFFFFFFE, nullptr, "-2"},   // a negative 64-bit target
        {Memory::kSize - 4, "E310", "1073741819"}, // 6-byte group instruction cut by the end
    };
    for (const auto& c : cases) {
        const ChildResult r = runInChild([&] {
            if (c.hex != nullptr) m.place(c.pc, c.hex);
            m.psw->setAMODE(AMODE_64);
            m.psw->setPC(static_cast<int64_t>(c.pc));
            m.interpreter->interpretInst();
        });
        EXPECT_EQ(r.status, 0xC4);
        EXPECT_TRUE(contains(r.output, std::string("TAVIX: TRYING TO ACCESS PROTECTED ADDRESS = [") + c.address + "]"))
            << r.output;
        EXPECT_TRUE(contains(r.output, " IEF450I - ABEND=S0C4\n")) << r.output;
    }
}

// The run loop near the end of storage: instructions in the last six bytes
// run, and one cut by the end faults at its address.
TEST(InstructionDispatch, RunLoopReachesTheLastBytesOfStorage) {
    Machine& m = Machine::get();
    // The closing BCR is counted like the two LRs before it, hence 3. In the second case the LR at
    // kSize - 3 runs and the next, at kSize - 1 = 1073741822, is cut. The faulting children end
    // before the printf, so only their message can be checked.
    const struct {
        uint64_t at;
        const char* hex;
        int status;
        const char* output;
    } cases[] = {
        // LR 1,2; LR 3,2; BCR 15,14 (to the exit address)
        {Memory::kSize - 7, "1812" "1832" "07FE", 0, "r1=77 r3=77 counted 3\n"},
        // LR 1,2, then an LR of which only the first byte is in storage.
        {Memory::kSize - 3, "1812" "18", 0xC4, "TAVIX: TRYING TO ACCESS PROTECTED ADDRESS = [1073741822]"},
        // L 1,0(0,2) with three of its four bytes in storage.
        {Memory::kSize - 3, "581020", 0xC4, "TAVIX: TRYING TO ACCESS PROTECTED ADDRESS = [1073741820]"},
    };
    for (const auto& c : cases) {
        const ChildResult r = runInChild([&] {
            m.place(c.at, c.hex);
            m.psw->setAMODE(AMODE_31);
            m.psw->setPC(static_cast<int64_t>(c.at));
            // run() goes on until the exit flag is set, here by the BCR to the exit address 8192
            // in register 14, so the flag has to start clear.
            m.psw->SetVmExit(false);
            m.reg(2).setUInt64Value(77);
            m.reg(14).setUInt64Value(8192);
            const uint64_t before = m.logger->getInstCount();
            m.interpreter->run();
            std::printf("r1=%llu r3=%llu counted %llu\n", static_cast<unsigned long long>(m.reg(1).getUInt64Value()),
                        static_cast<unsigned long long>(m.reg(3).getUInt64Value()),
                        static_cast<unsigned long long>(m.logger->getInstCount() - before));
        });
        EXPECT_EQ(r.status, c.status) << c.hex << "\n" << r.output;
        EXPECT_TRUE(contains(r.output, c.output)) << c.hex << "\n" << r.output;
    }
}

TEST(BranchRouting, ExitAddressEndsTheRunInEveryMode) {
    Machine& m = Machine::get();
    // The target is cut to the addressing mode before it is compared with the exit address 8192,
    // X'2000'. X'80002000' is therefore the exit in 31-bit mode but a plain address in 64-bit
    // mode. That address lies beyond storage; the branch only sets the PC and nothing is fetched
    // here.
    const struct {
        AddressModeType mode;
        uint64_t target;
        bool exits;
        uint64_t next;
    } cases[] = {
        {AMODE_31, 8192, true, 0},
        {AMODE_31, 0x80002000, true, 0},
        {AMODE_24, 0xFF002000, true, 0},
        {AMODE_64, 0x80002000, false, 0x80002000},
        {AMODE_31, 0x80000000 | kWorkArea, false, kWorkArea},
        {AMODE_24, 0x7F000000 | kWorkArea, false, kWorkArea},
    };
    for (const auto& c : cases) {
        m.psw->setAMODE(c.mode);
        m.psw->setPC(kWorkArea + 0x40);
        m.psw->SetVmExit(false);
        m.interpreter->branchToTargetAddress(kWorkArea + 0x40, c.target, 2);
        EXPECT_EQ(m.psw->IsVmExit(), c.exits) << std::hex << c.target;
        EXPECT_EQ(static_cast<uint64_t>(m.psw->getPC()), c.exits ? kWorkArea + 0x40 : c.next) << std::hex << c.target;
    }
    m.psw->SetVmExit(false);
    m.psw->setAMODE(AMODE_31);
}

TEST(BranchRouting, BranchUnderExecuteIsRecorded) {
    Machine& m = Machine::get();
    m.psw->setAMODE(AMODE_31);
    // The first branch runs with the execute flag off and must leave no record; the second, with
    // it on, must. Both flags are cleared at the end because they stay in the shared interpreter.
    m.interpreter->setExBranchFlag(false);
    m.interpreter->branchToTargetAddress(kWorkArea, kWorkArea + 0x10, 4);
    EXPECT_FALSE(m.interpreter->getExBranchFlag());
    m.interpreter->setExFlag(true);
    m.interpreter->branchToTargetAddress(kWorkArea, kWorkArea + 0x10, 4);
    EXPECT_TRUE(m.interpreter->getExBranchFlag());
    m.interpreter->setExFlag(false);
    m.interpreter->setExBranchFlag(false);
}

TEST(BranchRouting, StubAreaTargetsRunTheirRoutineOrEndTheRun) {
    Machine& m = Machine::get();
    const uint64_t putStub = static_cast<uint64_t>(m.loader->findSystemProgramAddr(SYSTEM_RUNTIME_PUT));
    const uint64_t writeReadStub = static_cast<uint64_t>(m.loader->findSystemProgramAddr(SYSTEM_RUNTIME_WRITE_READ));
    const uint64_t putxStub = static_cast<uint64_t>(m.loader->findSystemProgramAddr(SYSTEM_RUNTIME_PUTX));
    const uint64_t cicsStub = static_cast<uint64_t>(m.loader->findSystemProgramAddr(CICS_RUNTIME_DFHEAI0));
    // Each of these branches ends the process with 255 inside the call. Targets 0 and 8193 have no
    // routine, and their message names the address. For READ and WRITE the count and the DCB
    // message are checked apart, so their order is left open.
    const struct {
        uint64_t target;
        const char* message;
    } cases[] = {
        {0, "system program not found in given location = [0]"},
        {8193, "system program not found in given location = [8193]"},
        // PUT of a DCB without an open data set.
        {putStub, "4024: INVALID DCB ADDRESS\nEXECUTED INSTRUCTION COUNT = ["},
        {putxStub, "system program not found\n"},
        {8236, "system program not found\n"},
        {writeReadStub, "EXECUTED INSTRUCTION COUNT = ["},
        // The CICS prologue asks the CICS host, which this process does not have.
        {cicsStub, "TAVIX: HOST FUNCTION NOT AVAILABLE = [cics_env_cwa_size]"},
    };
    for (const auto& c : cases) {
        const ChildResult r = runInChild([&] {
            m.psw->setAMODE(AMODE_31);
            // A DECB whose request type (byte 5) is neither a read nor a write.
            m.place(kWorkArea + 0x80, "000000000011");
            m.reg(1).setUInt64Value(kWorkArea + 0x80);
            m.interpreter->branchToTargetAddress(kWorkArea, c.target, 2);
        });
        EXPECT_EQ(r.status, 255) << c.target;
        EXPECT_TRUE(contains(r.output, c.message)) << c.target << "\n" << r.output;
        // The READ and WRITE routine looks for the DECB's DCB, here at address 0.
        if (c.target == writeReadStub) {
            EXPECT_TRUE(contains(r.output, "4024: INVALID DCB ADDRESS\n")) << r.output;
        }
    }
}

// ---- native programs

struct NativeCall {
    int calls = 0;
    char* params[10] = {};
};
// Global because nativeProgram is called through a plain function address and gets no context of
// the test.
NativeCall nativeCall;

int nativeProgram(char* p0, char* p1, char* p2, char* p3, char* p4, char* p5, char* p6, char* p7, char* p8, char* p9) {
    char* all[10] = {p0, p1, p2, p3, p4, p5, p6, p7, p8, p9};
    ++nativeCall.calls;
    std::memcpy(nativeCall.params, all, sizeof all);
    // What a nested entry run leaves behind: other registers and the exit flag.
    Machine& m = Machine::get();
    // Spoiled on purpose: after the call, registers 0 to 14 must show their old values and the
    // exit flag must be clear, or the caller would go on with wrong registers or stop.
    for (int n = 0; n < 16; ++n) m.reg(n).setUInt64Value(0xDEAD0000 + n);
    m.psw->SetVmExit(true);
    std::memcpy(p0, "NATIVE", 6);
    // A negative result shows the width of the store: -7 becomes X'FFFFFFF9' in the low half of
    // register 15, and the high half stays.
    return -7;
}

TEST(NativeCall, PassesCheckedPointersAndRestoresRegisters) {
    Machine& m = Machine::get();
    // Kept over repeated runs of the test in one process, so the program is added to the loader
    // once. The four allocated bytes supply the address that stands for the program; a branch to
    // it calls the native function.
    static int64_t cell = 0;
    if (cell == 0) {
        cell = static_cast<int64_t>(m.dataArea->allocHeap(4, false, AMODE_24));
        m.loader->addProgramELF("NATIVET1", cell, reinterpret_cast<void*>(&nativeProgram));
    }
    const uint64_t list = kWorkArea + 0x200, a = kWorkArea + 0x300, b = kWorkArea + 0x400;
    m.memory->setUInt32Value(list, static_cast<uint32_t>(a));
    // The top bit marks the last word of the list and is not part of the address, so the program
    // gets two pointers and eight nulls. The pointers are host addresses, storage base plus guest
    // address.
    m.memory->setUInt32Value(list + 4, static_cast<uint32_t>(b) | 0x80000000u);
    m.psw->setAMODE(AMODE_31);
    for (int n = 0; n < 16; ++n) m.reg(n).setUInt64Value(0x1100 + n);
    m.reg(1).setUInt64Value(list | 0x80000000u); // the list address under 31-bit masking
    m.reg(15).setUInt64Value(0xAABBCCDD00000000ull);
    nativeCall = {};
    m.interpreter->branchToTargetAddress(kWorkArea, static_cast<uint64_t>(cell), 2);

    EXPECT_EQ(nativeCall.calls, 1);
    uint8_t* base = m.memory->getBase();
    EXPECT_EQ(nativeCall.params[0], reinterpret_cast<char*>(base + a));
    EXPECT_EQ(nativeCall.params[1], reinterpret_cast<char*>(base + b));
    for (int i = 2; i < 10; ++i) EXPECT_EQ(nativeCall.params[i], nullptr) << i;
    EXPECT_EQ(std::memcmp(base + a, "NATIVE", 6), 0);
    for (int n = 0; n < 15; ++n) EXPECT_EQ(m.reg(n).getUInt64Value(), (n == 1 ? list | 0x80000000u : 0x1100u + n)) << n;
    EXPECT_EQ(m.reg(15).getUInt64Value(), 0xAABBCCDDFFFFFFF9ull) << "low half holds the result";
    EXPECT_FALSE(m.psw->IsVmExit());
    EXPECT_EQ(static_cast<uint64_t>(m.psw->getPC()), kWorkArea + 2);
    for (int n = 0; n < 16; ++n) m.reg(n).setUInt64Value(0);
}

TEST(NativeCall, PointersIntoCicsAreasGoToTheHostBuffers) {
    Machine& m = Machine::get();
    CicsRuntime* cics = m.interpreter->getCicsRuntime();
    char comm[16] = "HOST-COMMAREA..";
    const uint64_t copy = kWorkArea + 0x600;
    m.memory->copyVirtualToTavix(copy, "VM-COMMAREA....", 16);
    cics->PushCicsDataArea(CicsRuntime::CICS_COMMAREA, comm, static_cast<uint32_t>(copy), 16);
    char* base = reinterpret_cast<char*>(m.memory->getBase());
    char* p[10] = {base + copy + 5, base + copy + 16, base + copy - 1};
    // storeQRNParamELF writes the storage copy to the host buffer and turns pointers inside the
    // copy into host pointers: copy + 5 becomes comm + 5, while copy - 1 and copy + 16 lie outside
    // its 16 bytes. loadQRNParamELF later brings the host's changes back into storage.
    cics->storeQRNParamELF(3, p);
    EXPECT_EQ(p[0], comm + 5) << "inside the copy: the same byte of the host area";
    EXPECT_EQ(p[1], base + copy + 16) << "just past the copy: unchanged";
    EXPECT_EQ(p[2], base + copy - 1);
    EXPECT_EQ(std::string(comm, 15), "VM-COMMAREA....") << "storage copy written out first";
    std::memcpy(comm, "CHANGED-BY-HOST", 15);
    cics->loadQRNParamELF();
    EXPECT_EQ(std::memcmp(base + copy, "CHANGED-BY-HOST", 15), 0);

    testing::internal::CaptureStdout();
    // Three calls print two messages, and the area pushed first still stands after them.
    cics->PushCicsDataArea(CicsRuntime::CICS_ACEE, comm, static_cast<uint32_t>(copy), 16);
    cics->PopCicsDataArea(64, 0);
    cics->PopCicsDataArea(CicsRuntime::CICS_COMMAREA, 0);
    EXPECT_EQ(testing::internal::GetCapturedStdout(),
              "TAVIX: UNDEFINED CICS DATA AREA\nTAVIX: UNDEFINED CICS DATA AREA\n");
    EXPECT_EQ(cics->getBlock(CicsRuntime::CICS_COMMAREA).ptr, comm) << "pop changes nothing";
    // comm is a local array, so the shared CICS runtime must drop its pointer before the test
    // returns.
    cics->clear();
    EXPECT_EQ(cics->getBlock(CicsRuntime::CICS_COMMAREA).ptr, nullptr);
}

TEST(NativeCall, ParameterWordsAreCheckedAndLimitedToTen) {
    Machine& m = Machine::get();
    static int64_t cell = 0;
    if (cell == 0) {
        cell = static_cast<int64_t>(m.dataArea->allocHeap(4, false, AMODE_24));
        m.loader->addProgramELF("NATIVET2", cell, reinterpret_cast<void*>(&nativeProgram));
    }
    const uint64_t list = kWorkArea + 0x800;
    // words counts the parameter words up to and including last; the words before it are good
    // addresses. Without its top bit X'BFFFFFFF' is 1073741823, one past the last byte of storage.
    // X'1000' in the tenth place has no top bit, so the list goes on to an eleventh word and
    // breaks the limit of ten.
    const struct {
        int words;
        uint32_t last;
        int status;
        const char* message;
    } cases[] = {
        {1, 0xBFFFFFFF, 0xC4, "TAVIX: TRYING TO ACCESS PROTECTED ADDRESS = [1073741823]"},
        {3, 0xFFFFFFF0, 0xC4, "TAVIX: TRYING TO ACCESS PROTECTED ADDRESS = [2147483632]"},
        {10, 0x00001000, 255, "]\nTAVIX: cannot pass more than 10 number of parameters\n"},
    };
    for (const auto& c : cases) {
        const ChildResult r = runInChild([&] {
            m.psw->setAMODE(AMODE_31);
            for (int i = 0; i < c.words - 1; ++i) m.memory->setUInt32Value(list + 4 * i, kWorkArea);
            m.memory->setUInt32Value(list + 4 * (c.words - 1), c.last);
            // Ends the list with the top bit set when last does not do so.
            m.memory->setUInt32Value(list + 4 * c.words, 0x80001000);
            m.reg(1).setUInt64Value(list);
            nativeCall = {};
            m.interpreter->branchToTargetAddress(kWorkArea, static_cast<uint64_t>(cell), 2);
            std::printf("native program called %d times\n", nativeCall.calls);
        });
        EXPECT_EQ(r.status, c.status) << r.output;
        EXPECT_TRUE(contains(r.output, c.message)) << r.output;
        EXPECT_FALSE(contains(r.output, "native program called")) << r.output;
    }
}

} // namespace
} // namespace tavix::test
