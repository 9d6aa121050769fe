// BAKR, PR, EREG and PC. qemu-s390x runs none of them in user mode (each is
// privileged or unimplemented there), so the cases run in our machine alone,
// against values worked out from the instruction definitions; the paths that
// end the process run in children.
#include <cstdio>
#include <cstdlib>
#include <string>

#include "InsnCases.h"
#include "support/PlacedRun.h"
#include "support/TavixaRun.h"
#include "support/TempDir.h"
#include "support/VmRunnerRun.h"
#include "vm/DataArea.h"
#include "vm/Interpreter.h"
#include "vm/VM.h"

using namespace tavix::vm;

namespace tavix::test {
namespace {

uint64_t lowOf(int n) { return defaultRegister(n) & 0xFFFFFFFFull; }

TEST(LinkageStackTest, StackAndReturn) {
    const std::vector<RefCase> cases = {
        // First: the stack is empty until the cases below push.
        CaseBuilder("EREG with an empty linkage stack changes nothing", {"EREG 0,15"})
            .expect(gpr(0, defaultRegister(0)))
            .expect(gpr(7, defaultRegister(7)))
            .expect(gpr(14, defaultRegister(14))),
        // BAKR at offset 4; the subroutine changes registers 0-5, 7, 8 and 15,
        // the condition code, the program mask and the mode; PR takes back
        // registers 2-14, condition code, mask and mode.
        CaseBuilder("BAKR 0,15 and PR: registers 2-14, condition code, mask and mode come back",
                    {"LA 15,S-SEQ(0,10)", "BAKR 0,15", "LGHI 6,1", "IPM 9", "BC 15,E-SEQ(0,10)", "S: LGHI 2,7",
                     "LGHI 3,7", "LGHI 4,7", "LGHI 5,7", "LGHI 0,5", "LGHI 1,6", "LGHI 15,8", "LT 7,4(0,11)",
                     "LGHI 8,-1", "SPM 8", "SAM64", "PR", "E: BCR 0,0"},
                    Amode::A31)
            .cc(2)
            .expect(gpr(0, 5))
            .expect(gpr(1, 6))
            .expect(gpr(2, defaultRegister(2)))
            .expect(gpr(3, defaultRegister(3)))
            .expect(gpr(4, defaultRegister(4)))
            .expect(gpr(5, defaultRegister(5)))
            .expect(gpr(6, 1))
            .expect(gpr(7, defaultRegister(7)))
            .expect(gpr(8, defaultRegister(8)))
            .expect(gpr(9, (defaultRegister(9) & ~0xFF000000ull) | 0x20000000u))
            .expect(gpr(15, 8))
            .expect(condition(2))
            .expect(amode(Amode::A31)),
        // Register 14 = R with bit 32: the entry returns to R in 31-bit mode;
        // between BAKR and PR the mode stays 64-bit (register 1 = all ones).
        CaseBuilder("BAKR 14,15 from 64-bit mode with a 31-bit return address",
                    {"LA 15,S-SEQ(0,10)", "LA 14,R-SEQ(0,10)", "ST 14,60(0,11)", "MVI 60(11),X'80'",
                     "L 14,60(0,11)", "BAKR 14,15", "LGHI 6,1", "R: LGHI 4,-1", "LA 4,0(0,4)", "BC 15,E-SEQ(0,10)",
                     "S: LGHI 1,-1", "LA 1,0(0,1)", "PR", "E: BCR 0,0"})
            .expect(gpr(1, 0xFFFFFFFFFFFFFFFFull))
            .expect(gpr(4, 0x7FFFFFFF))
            .expect(gpr(6, defaultRegister(6)))
            .expect(amode(Amode::A31)),
        // Kept as designed: the 64-bit indicator of a mode-bearing return
        // address is the most significant bit (as for BSM), not bit 63.
        CaseBuilder("BAKR 14,15 from 31-bit mode with the most significant bit set returns in 64-bit mode",
                    {"LA 15,S-SEQ(0,10)", "LGHI 14,0", "LA 14,R-SEQ(0,10)", "IIHH 14,X'8000'", "BAKR 14,15",
                     "LGHI 6,1", "R: LGHI 4,-1", "LA 4,0(0,4)", "BC 15,E-SEQ(0,10)", "S: PR", "E: BCR 0,0"},
                    Amode::A31)
            .expect(gpr(4, 0xFFFFFFFFFFFFFFFFull))
            .expect(gpr(6, defaultRegister(6)))
            .expect(amode(Amode::A64)),
        CaseBuilder("BAKR 0,0 returns to the instruction after it",
                    {"LGHI 1,0", "BAKR 0,0", "LA 1,1(0,1)", "CHI 1,2", "BRC 8,E", "PR", "E: BCR 0,0"})
            .expect(gpr(1, 2)),
        // Last: leaves its entry on the stack.
        CaseBuilder("EREG 14,1 restores the low words of 14, 15, 0 and 1 only",
                    {"LA 15,S-SEQ(0,10)", "BAKR 0,15", "S: LGHI 14,-1", "LGHI 15,-1", "LGHI 0,-1", "LGHI 1,-1",
                     "LGHI 2,-1", "EREG 14,1"})
            .expect(gpr(14, 0xFFFFFFFF00000000ull | lowOf(14)))
            .expect(gpr(15, 0xFFFFFFFF00000000ull | 8, Anchor::Sequence))
            .expect(gpr(0, 0xFFFFFFFF00000000ull | lowOf(0)))
            .expect(gpr(1, 0xFFFFFFFF00000000ull | lowOf(1)))
            .expect(gpr(2, 0xFFFFFFFFFFFFFFFFull)),
    };
    reference().checkOurs(cases);
}

// ---- in a child: the machine of this process, instructions placed by hand

// Runs the instructions `hex`, `count` of them, in 31-bit mode with register 5
// at `r5`, in a child.
ChildResult runIn31(const std::string& hex, int count, uint64_t r5 = 0) {
    return runPlacedInChild({.hex = hex, .regs = {{5, r5}}, .mode = AMODE_31, .count = count}, printPc);
}

// A program check X'31' no exit takes: the program's abend S0E0 at the PR.
TEST(LinkageStackTest, ProgramReturnOnAnEmptyStackEndsTheRun) {
    // BAKR 0,0 and PR: the PR returns to itself and then finds the stack empty.
    const ChildResult child = runIn31("B2400000" "0101", 4);
    EXPECT_TRUE(endedByProgramCheck(child.status, child.output, "S0E0",
                                    "X'31': STACK-EMPTY EXCEPTION: PR with an empty linkage stack, at X'00200004' "
                                    "(IN NO PROGRAM)"));
}

struct LinkageIndexCase {
    const char* what;
    const char* hex;
    uint64_t r5;
    const char* shown;
};

TEST(LinkageStackTest, ProgramCallOutsideLinkageIndexThreeEndsTheRun) {
    const LinkageIndexCase cases[] = {
        {"PC X'0521'", "B2180521", 0, "05"},
        {"PC X'0016'", "B2180016", 0, "00"},
        {"PC 0(5): the low word of the base only", "B2185000", 0x0000000300000416ull, "04"},
        {"PC X'FFF'(5): displacement plus base", "B2185FFF", 0x200, "11"},
    };
    for (const LinkageIndexCase& c : cases) {
        SCOPED_TRACE(c.what);
        const ChildResult child = runIn31(c.hex, 1, c.r5);
        EXPECT_EQ(child.status, 255) << child.output;
        EXPECT_EQ(child.output, std::string("TAVIX: invalid LX = [") + c.shown +
                                    "]\nTAVIX: we only support LX = [03]\nEXECUTED INSTRUCTION COUNT = [1]\n");
    }
}

// The TIME and TIMEUSED routines (entries X'21' and X'16') are system
// routines served elsewhere; here the numbers of LX 3 without a routine.
TEST(LinkageStackTest, ProgramCallOfAnUnservedEntryDoesNothing) {
    // BAKR 0,0; PC X'322'; PC X'22'(5) with R5 = high bits + X'300';
    // PC X'22'(6) with R6 = X'10300'; EREG 7,7.
    const ChildResult child = runPlacedInChild(
        {.hex = "B2400000" "B2180322" "B2185022" "B2186022" "B2490077",
         .regs = {{5, 0xFFFF000000000300ull}, {6, 0x10300}, {7, 0x1234}},
         .mode = AMODE_31,
         .cc = 1,
         .count = 4},
        [](VM* vm) {
            DataArea* data = vm->getDataArea();
            data->getRegister(7)->setUInt64Value(0x5678);
            vm->getInterpreter()->interpretInst();
            std::printf("PC=%llx stack=%zu r7=%llx cc=%d\n",
                        static_cast<unsigned long long>(data->getPSW()->getPC()), data->getLinkageStackSize(),
                        static_cast<unsigned long long>(data->getRegister(7)->getUInt64Value()),
                        data->getPSW()->getCC());
        });
    EXPECT_EQ(child.status, 0) << child.output;
    // EREG 7,7 shows the entry of the BAKR is still the top one.
    EXPECT_EQ(child.output, "PC=200014 stack=1 r7=1234 cc=1\n");
}

TEST(LinkageStackTest, BranchAndStackToTheExitAddress) {
    const ChildResult child = runInChild(
        [] {
            // BAKR 14,0; LGHI 15,8; PR, placed; run one by one below.
            VM* vm = runPlaced(
                {.hex = "B24000E0" "A7F90008" "0101", .regs = {{14, 8192}}, .mode = AMODE_31, .count = 0});
            DataArea* data = vm->getDataArea();
            Interpreter* in = vm->getInterpreter();
            const bool first = in->interpretInst();
            const LinkageStackEntry entry = data->loadLinkageStackEntry(0);
            std::printf("exit=%d PC=%llx mode=%d entry pc=%llu mode=%d\n", first ? 1 : 0,
                        static_cast<unsigned long long>(data->getPSW()->getPC()),
                        static_cast<int>(data->getPSW()->getAMODE()), static_cast<unsigned long long>(entry.pc),
                        static_cast<int>(entry.amode));
            in->interpretInst();
            const bool last = in->interpretInst();
            std::printf("exit=%d r15=%llu stack=%zu\n", last ? 1 : 0,
                        static_cast<unsigned long long>(data->getRegister(15)->getUInt64Value()),
                        data->getLinkageStackSize());
        },
        30);
    EXPECT_EQ(child.status, 0) << child.output;
    EXPECT_EQ(child.output, "exit=0 PC=200004 mode=1 entry pc=8192 mode=0\nexit=1 r15=8 stack=0\n");
}

TEST(LinkageStackTest, EntryOperations) {
    const ChildResult child = runInChild(
        [] {
            DataArea* data = freshMachine()->getDataArea();
            data->getPSW()->setAMODE(AMODE_31);
            LinkageStackEntry entry;
            for (int n = 0; n < 16; ++n) {
                entry.grValue[n] = 0x1000000000000000ull * static_cast<uint64_t>(n) + static_cast<uint64_t>(n);
                data->getRegister(n)->setUInt64Value(0xEEEEEEEEEEEEEEEEull);
            }
            // EREG 3,1: registers 3 to 15, 0 and 1; register 2 keeps its value.
            entry.extractRegister(data, 3, 1, true);
            for (int n = 0; n < 16; ++n)
                std::printf("%llx ", static_cast<unsigned long long>(data->getRegister(n)->getUInt64Value()));
            std::printf("\n");
            entry.extractRegister(data, 14, 14, false);
            std::printf("%llx\n", static_cast<unsigned long long>(data->getRegister(14)->getUInt64Value()));
            std::fflush(stdout);
            data->loadLinkageStackEntry(0);
        },
        30);
    EXPECT_EQ(child.status, 255) << child.output;
    EXPECT_EQ(child.output,
              "eeeeeeee00000000 eeeeeeee00000001 eeeeeeeeeeeeeeee eeeeeeee00000003 eeeeeeee00000004 "
              "eeeeeeee00000005 eeeeeeee00000006 eeeeeeee00000007 eeeeeeee00000008 eeeeeeee00000009 "
              "eeeeeeee0000000a eeeeeeee0000000b eeeeeeee0000000c eeeeeeee0000000d eeeeeeee0000000e "
              "eeeeeeee0000000f \ne00000000000000e\n"
              "PC: entry for linkage stack entry number is not found\n");
}

// The whole road: an object program that stacks the exit address and leaves
// through PR with its return code in register 15.
TEST(LinkageStackTest, ProgramReturnToTheExitAddressEndsTheEntryRun) {
    TempDir dir;
    const Assembly as = assemble(dir, "LSTK",
                                 "LSTK     CSECT\n"
                                 "         BAKR  14,0\n"
                                 "         LGHI  14,0\n"
                                 "         LGHI  15,8\n"
                                 "         PR\n"
                                 "         END\n");
    ASSERT_EQ(as.run.status, 0) << as.run.out << as.run.err;
    const RunResult run = runVmRunner(dir.path().string(), {"LSTK"});
    EXPECT_EQ(run.status, 8) << run.out << run.err;
    EXPECT_NE(run.out.find("RC=8\n"), std::string::npos) << run.out;
}

} // namespace
} // namespace tavix::test
