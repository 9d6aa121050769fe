// EX against qemu-s390x: the second byte of the executed instruction ORed
// with the low byte of R1, storage unchanged afterwards, branches of the
// executed instruction, and the link of an executed linkage branch (the
// address after the EX, as the architecture defines). EX of an EX and an
// executed call of a native program run in our machine alone, in children.
#include <cstdio>
#include <cstdlib>
#include <string>

#include "InsnCases.h"
#include "support/PlacedRun.h"
#include "vm/DataArea.h"
#include "vm/Interpreter.h"
#include "vm/Loader.h"
#include "vm/VM.h"

using namespace tavix::vm;

namespace tavix::test {
namespace {

// Fills the high word of R1 in the first case. EX takes just the low byte, so kHigh | 0x04 must
// act like 04 and none of these upper digits may reach the executed instruction.
constexpr uint64_t kHigh = 0x1234567800000000ull;

// The upper 32 bits register n starts with, low word zero. In 24-bit and 31-bit mode a link
// replaces the low word alone, so the expected R14 is this value ORed with the link, for example
// highOf(14) | 0x80000000 | 4.
uint64_t highOf(int n) { return defaultRegister(n) & 0xFFFFFFFF00000000ull; }

// R10 addresses SEQ and R11 the data area. In the first case the length byte 00 ORed with 04 gives
// 04, which moves five bytes, and the IC afterwards reads the stored byte back as 00. For LA the
// second byte holds the register and index fields, so 00 ORed with 20 names R2 and R0 must keep
// its value. The BC 15,E after the EX keeps T from running again, unmodified, in sequence.
TEST(ExecuteTest, ModifiedTargets) {
    TAVIX_REQUIRE_REFERENCE();
    const std::vector<RefCase> cases = {
        CaseBuilder("EX 1 of MVC with length code 0 and R1 = 4 moves five bytes; the MVC in storage is unchanged",
                    {"EX 1,T-SEQ(0,10)", "IC 5,T+1-SEQ(0,10)", "BC 15,E-SEQ(0,10)", "T: MVC 40(1,11),8(11)",
                     "E: BCR 0,0"})
            .reg(1, kHigh | 0x04)
            .reg(5, 0)
            .expect(storage(40, {1, 2, 3, 4, 5, 0, 0, 0}))
            .expect(gpr(5, 0)),
        CaseBuilder("EX 1 of MVC in 31-bit mode: only the low byte of R1 counts",
                    {"EX 1,T-SEQ(0,10)", "BC 15,E-SEQ(0,10)", "T: MVC 40(2,11),8(11)", "E: BCR 0,0"}, Amode::A31)
            .reg(1, 0xFFFFFF02)
            .expect(storage(40, {1, 2, 3, 4, 0, 0, 0, 0})),
        CaseBuilder("EX 0 executes its target unchanged whatever register 0 holds",
                    {"EX 0,T-SEQ(0,10)", "BC 15,E-SEQ(0,10)", "T: MVC 40(2,11),8(11)", "E: BCR 0,0"})
            .reg(0, 0xFF)
            .expect(storage(40, {1, 2, 0, 0, 0, 0, 0, 0})),
        CaseBuilder("EX with index and base supplies the register field of LA",
                    {"LA 3,4(0,0)", "EX 1,T-SEQ-4(3,10)", "BC 15,E-SEQ(0,10)", "T: LA 0,5(0,0)", "E: BCR 0,0"})
            .reg(1, 0x20)
            .expect(gpr(0, defaultRegister(0)))
            .expect(gpr(2, 5)),
        CaseBuilder("EX supplies the immediate of MVI",
                    {"EX 1,T-SEQ(0,10)", "BC 15,E-SEQ(0,10)", "T: MVI 48(11),X'00'", "E: BCR 0,0"})
            .reg(1, 0x5A)
            .expect(storage(48, {0x5A})),
    };
    reference().check(cases);
}

// EX 1,T of the branch `target` (register 9 = U). A branch lands at U (R7);
// no branch goes on after the EX (R5) and skips the rest.
std::vector<Line> executedBranch(const std::string& target) {
    // The three LA marks tell the paths apart. A taken branch sets R7 alone. A branch not taken
    // must resume behind the EX, set R5 and leave through BC 15,E. R6 is set when execution
    // wrongly runs on behind T instead of behind the EX.
    return {"LA 9,U-SEQ(0,10)", "EX 1,T-SEQ(0,10)", "LA 5,1(0,0)",    "BC 15,E-SEQ(0,10)",
            Line("T: " + target), "LA 6,1(0,0)",      "U: LA 7,1(0,0)", "E: BCR 0,0"};
}

// The second byte of BC holds mask and index, so 00 ORed with 20 gives mask 2, which selects
// condition code 2. For BCR 15,0 the byte F0 ORed with 09 becomes F9, a branch to the address in
// R9. For BRC, U lies 8 bytes behind T at offset 16. Counted from the EX at offset 4 the same
// distance would reach the BC 15,E at 12, and R7 would stay unset.
TEST(ExecuteTest, ExecutedBranches) {
    TAVIX_REQUIRE_REFERENCE();
    const std::vector<RefCase> cases = {
        CaseBuilder("EX of a taken BC continues at the branch target", executedBranch("BC 8,U-SEQ(0,10)"))
            .cc(0)
            .reg(1, 0)
            .expect(gpr(5, defaultRegister(5)))
            .expect(gpr(6, defaultRegister(6)))
            .expect(gpr(7, 1)),
        CaseBuilder("EX of a BC not taken continues after the EX", executedBranch("BC 8,U-SEQ(0,10)"))
            .cc(1)
            .reg(1, 0)
            .expect(gpr(5, 1))
            .expect(gpr(6, defaultRegister(6)))
            .expect(gpr(7, defaultRegister(7))),
        CaseBuilder("EX supplies the mask of BC 0", executedBranch("BC 0,U-SEQ(0,10)"))
            .cc(2)
            .reg(1, 0x20)
            .expect(gpr(5, defaultRegister(5)))
            .expect(gpr(7, 1)),
        CaseBuilder("EX of BCR 15,0 with R2 supplied by R1 (BCR 15,9)", executedBranch("BCR 15,0"))
            .reg(1, 0x09)
            .expect(gpr(5, defaultRegister(5)))
            .expect(gpr(7, 1)),
        CaseBuilder("EX of a BRC: the target is relative to the executed instruction", executedBranch("BRC 15,U"))
            .reg(1, 0)
            .expect(gpr(5, defaultRegister(5)))
            .expect(gpr(6, defaultRegister(6)))
            .expect(gpr(7, 1)),
    };
    reference().check(cases);
}

// In the first case T lies at 16 and the two-byte BALR ends at 18, which is S itself. A link taken
// from the BALR would return into the subroutine, so R6 would become 2, BRC 7 would leave on the
// unequal compare and R5 would never be set. In the BRAS case S is 8 bytes behind T at 8. Counted
// from the EX at 0, that distance would hit T again.
TEST(ExecuteTest, ExecutedLinkageBranchesLinkAfterTheExecute) {
    TAVIX_REQUIRE_REFERENCE();
    const std::vector<RefCase> cases = {
        // LA 15 at 0, EX at 4, LA 5 at 8: the subroutine returns to offset 8.
        // It counts its calls in R6 and gives up on a second one.
        CaseBuilder("EX of BALR 14,15: the subroutine returns after the EX",
                    {"LA 15,S-SEQ(0,10)", "EX 0,T-SEQ(0,10)", "LA 5,1(0,0)", "BC 15,E-SEQ(0,10)", "T: BALR 14,15",
                     "S: LA 6,1(0,6)", "CHI 6,1", "BRC 7,E", "BCR 15,14", "E: BCR 0,0"})
            .reg(6, 0)
            .expect(gpr(14, 8, Anchor::Sequence))
            .expect(gpr(5, 1))
            .expect(gpr(6, 1)),
        CaseBuilder("EX of BAS in 31-bit mode: bit 32 and the address after the EX, high word kept",
                    {"EX 0,T-SEQ(0,10)", "BC 15,E-SEQ(0,10)", "T: BAS 14,S-SEQ(0,10)", "S: LA 6,1(0,0)",
                     "E: BCR 0,0"},
                    Amode::A31)
            .expect(gpr(14, highOf(14) | 0x80000000u | 4, Anchor::Sequence))
            .expect(gpr(6, 1)),
        CaseBuilder("EX of BASR in 24-bit mode", {"LA 15,S-SEQ(0,10)", "EX 0,T-SEQ(0,10)", "BC 15,E-SEQ(0,10)",
                                                  "T: BASR 14,15", "S: LA 6,1(0,0)", "E: BCR 0,0"},
                    Amode::A24)
            .expect(gpr(14, highOf(14) | 8, Anchor::Sequence))
            .expect(gpr(6, 1)),
        CaseBuilder("EX of BRAS: relative to the executed instruction, link after the EX",
                    {"EX 0,T-SEQ(0,10)", "BC 15,E-SEQ(0,10)", "T: BRAS 14,S", "LA 5,1(0,0)", "S: LA 6,1(0,0)",
                     "E: BCR 0,0"})
            .expect(gpr(14, 4, Anchor::Sequence))
            .expect(gpr(5, defaultRegister(5)))
            .expect(gpr(6, 1)),
        CaseBuilder("EX of BASR 14,0 links after the EX and goes on there",
                    {"EX 0,T-SEQ(0,10)", "LA 5,1(0,0)", "BC 15,E-SEQ(0,10)", "T: BASR 14,0", "LA 6,1(0,0)",
                     "E: BCR 0,0"})
            .expect(gpr(14, 4, Anchor::Sequence))
            .expect(gpr(5, 1))
            .expect(gpr(6, defaultRegister(6))),
        CaseBuilder("EX of BAL with the link register named by R1",
                    {"EX 1,T-SEQ(0,10)", "BC 15,E-SEQ(0,10)", "T: BAL 0,S-SEQ(0,10)", "S: LA 6,1(0,0)",
                     "E: BCR 0,0"})
            .reg(1, 0x30)
            .expect(gpr(3, 4, Anchor::Sequence))
            .expect(gpr(0, defaultRegister(0)))
            .expect(gpr(6, 1)),
    };
    reference().check(cases);
}

// ---- our machine alone, in children

TEST(ExecuteTest, ExecuteOfAnExecuteEndsTheRun) {
    // EX 1,0(0,5) of the EX 0,0 at 0x200100.
    const ChildResult child = runPlacedInChild(
        {.hex = "44105000",
         .regs = {{5, 0x200100}},
         .mode = AMODE_31,
         .setup = [](VM* vm) { placeHex(*vm->getDataArea()->getMemory(), 0x200100, "44000000"); }},
        [](VM*) { std::printf("not ended\n"); });
    // The reported address is X'00200000', that of the outer EX, and not X'00200100', where the
    // target EX lies.
    EXPECT_TRUE(endedByProgramCheck(child.status, child.output, "S0C3",
                                    "EXECUTE EXCEPTION: THE TARGET OF EX IS AN EX, at X'00200000'"));
    // The count stays at one: the target EX is not counted as a second instruction.
    EXPECT_NE(child.output.find("EXECUTED INSTRUCTION COUNT = [1]\n"), std::string::npos) << child.output;
}

// A native program reached by an executed BALR: it runs an instruction and an
// EX of its own (as a nested entry run would), marks its parameter and returns.
uint64_t nestedLink = 0;
// Kept at namespace scope because nativeProgram has a fixed parameter list and can return just an
// int. The test prints these values in the same child, so they reach the checks through its
// output.
uint64_t nestedExecuteLink = 0;
uint64_t nestedExecutePc = 0;

// Runs nested instructions while the outer EX is still in progress. It overwrites the PC, R3 and
// R6 and restores none of them, so the return to the caller must not depend on the PC it leaves
// behind, 0x200504.
int nativeProgram(char* p0, char*, char*, char*, char*, char*, char*, char*, char*, char*) {
    VM* vm = VM::getVMInstance(false);
    DataArea* data = vm->getDataArea();
    Interpreter* in = vm->getInterpreter();
    data->getPSW()->setPC(0x200400); // BALR 3,0
    in->interpretInst();
    nestedLink = data->getRegister(3)->getUInt64Value();
    data->getRegister(6)->setUInt64Value(0x200600);
    // R6 holds the address of the BALR at 0x200600, so a link taken from the target would read
    // 200602 instead of 200504.
    data->getPSW()->setPC(0x200500); // EX 0,0(0,6) of BALR 3,0
    in->interpretInst();
    nestedExecuteLink = data->getRegister(3)->getUInt64Value();
    nestedExecutePc = static_cast<uint64_t>(data->getPSW()->getPC());
    p0[0] = 'N';
    // The return value must arrive in R15, printed as 2a.
    return 42;
}

// The path is EX at 0x200000, BALR 14,15 at 0x200100, then the native program registered at
// 0x300000, the address in R15.
TEST(ExecuteTest, ExecutedCallOfANativeProgramReturnsAfterTheExecute) {
    const ChildResult child = runInChild(
        [] {
            VM* vm = freshMachine();
            DataArea* data = vm->getDataArea();
            data->getPSW()->setAMODE(AMODE_31);
            Memory* memory = data->getMemory();
            const int64_t cell = 0x300000;
            vm->getLoader()->addProgramELF("X1NATIVE", cell, reinterpret_cast<void*>(&nativeProgram));
            placeHex(*memory, 0x200000, "44005000");     // EX 0,0(0,5)
            placeHex(*memory, 0x200100, "05EF");         // BALR 14,15
            // The top bit marks the last parameter. Without it the word is 0x200300, the byte that
            // receives the N.
            placeHex(*memory, 0x200200, "80200300");     // parameter list: one word
            placeHex(*memory, 0x200400, "0530");         // BALR 3,0
            placeHex(*memory, 0x200500, "44006000");     // EX 0,0(0,6)
            placeHex(*memory, 0x200600, "0530");         // BALR 3,0
            data->getRegister(1)->setUInt64Value(0x200200);
            data->getRegister(5)->setUInt64Value(0x200100);
            data->getRegister(15)->setUInt64Value(static_cast<uint64_t>(cell));
            data->getPSW()->setPC(0x200000);
            // One call covers the EX, the executed BALR and the whole native program with its two
            // nested instructions.
            const bool exited = vm->getInterpreter()->interpretInst();
            std::printf("exited=%d pc=%llx r14=%llx r15=%llx mark=%c\n", exited ? 1 : 0,
                        static_cast<unsigned long long>(data->getPSW()->getPC()),
                        static_cast<unsigned long long>(data->getRegister(14)->getUInt64Value()),
                        static_cast<unsigned long long>(data->getRegister(15)->getUInt64Value()),
                        static_cast<char>(memory->getUInt8Value(0x200300)));
            std::printf("nested link=%llx, nested EX link=%llx pc=%llx\n",
                        static_cast<unsigned long long>(nestedLink),
                        static_cast<unsigned long long>(nestedExecuteLink),
                        static_cast<unsigned long long>(nestedExecutePc));
            // Read after the run to show that the executed BALR is still 05EF in storage.
            std::printf("EX bytes kept: %04x\n", memory->getUInt16Value(0x200100));
        },
        30);
    // The EX takes four bytes, so both the PC and R14 must be 200004. A link taken from the BALR
    // itself would be 200102.
    EXPECT_EQ(child.status, 0) << child.output;
    EXPECT_NE(child.output.find("exited=0 pc=200004 r14=200004 r15=2a mark=N\n"), std::string::npos)
        << child.output;
    // Inside the native program: a plain BALR links after itself, an EX of
    // its own links after that EX.
    EXPECT_NE(child.output.find("nested link=200402, nested EX link=200504 pc=200504\n"), std::string::npos)
        << child.output;
    EXPECT_NE(child.output.find("EX bytes kept: 05ef\n"), std::string::npos) << child.output;
}

} // namespace
} // namespace tavix::test
