// Fixed-point multiply and divide against qemu-s390x, with hand-worked
// values: signed and logical pairs, maximum negative operands, halfword and
// immediate factors. The odd-register, zero-divisor and oversized-quotient
// paths end the step (ABEND S0C6, S0C9) and run in child processes.
#include <cstdio>
#include <cstdlib>
#include <string>

#include "InsnCases.h"
#include "support/PlacedRun.h"
#include "vm/DataArea.h"
#include "vm/Interpreter.h"
#include "vm/VM.h"

using namespace tavix::vm;

namespace tavix::test {
namespace {

// Fills bits 0-31 of a register and leaves the low word 0, so that kHigh | x is a register whose
// low word is x. Expecting the same pattern after a 32-bit instruction checks that the high word
// stayed as it was. Cases that set no high word rely on the 0xA5A5A5A5 their untouched registers
// start with, as in the expected 0xA5A5A5A540000000.
constexpr uint64_t kHigh = 0x1234567800000000ull;

// The shared data area holds, among others: 0: 80000001, 4: FFFFFFFF,
// 8: 0102030405060708, 16: 8000 7FFF, 20: FF7F 1234, 24: 0, 28: 7FFFFFFF, 32: 1.

TEST(MultiplyDivideTest, Multiply) {
    // The tests that call reference().check state this requirement first. The test with the fatal
    // cases further down runs our machine alone and does without it.
    TAVIX_REQUIRE_REFERENCE();
    // MR, M and ML take the multiplicand from the odd register of the pair, then put the high half
    // of the 64-bit product in the even register and the low half in the odd one. (2^31-1)^2 is
    // 2^62 - 2^32 + 1, hence 3FFFFFFF and 00000001. X'80000000' times X'80000001' separates signed
    // from logical: M gives 2^62 - 2^31 (3FFFFFFF 80000000), ML gives 2^62 + 2^31 (40000000
    // 80000000).
    const std::vector<RefCase> cases = {
        CaseBuilder("MR of 2^31-1 by 2^31-1 keeps the high words", {"MR 2,4"})
            .reg(2, kHigh | 0x55555555)
            .reg(3, kHigh | 0x7FFFFFFF)
            .reg(4, 0x7FFFFFFF)
            .cc(2)
            .expect(gpr(2, kHigh | 0x3FFFFFFF))
            .expect(gpr(3, kHigh | 0x00000001))
            .expect(condition(2)),
        CaseBuilder("MR of -2^31 by -2^31", {"MR 4,6"})
            .reg(5, 0x80000000)
            .reg(6, 0x80000000)
            .expect(gpr(4, 0xA5A5A5A540000000))
            .expect(gpr(5, 0)),
        CaseBuilder("MR of -2^31 by 2^31-1", {"MR 4,6"})
            .reg(5, 0x80000000)
            .reg(6, 0x7FFFFFFF)
            .expect(gpr(4, 0xA5A5A5A5C0000000))
            .expect(gpr(5, 0x80000000)),
        CaseBuilder("MR with the odd register as multiplier squares it", {"MR 6,7"})
            .reg(7, 0xFFFFFFFD)
            .expect(gpr(6, 0xA5A5A5A500000000))
            .expect(gpr(7, 9)),
        CaseBuilder("M of -1 by 1 sets both low words to all ones", {"M 2,32(0,11)"})
            .reg(3, kHigh | 0xFFFFFFFF)
            .expect(gpr(2, 0xA5A5A5A5FFFFFFFF))
            .expect(gpr(3, kHigh | 0xFFFFFFFF)),
        CaseBuilder("M of -2^31+1 by -1 through an index register", {"M 8,4(5,11)"})
            .reg(5, 0)
            .reg(9, 0x80000001)
            .expect(gpr(8, 0xA5A5A5A500000000))
            .expect(gpr(9, 0x7FFFFFFF)),
        CaseBuilder("M of -2^31 by X'80000001'", {"M 2,0(0,11)"})
            .reg(3, 0x80000000)
            .expect(gpr(2, 0xA5A5A5A53FFFFFFF))
            .expect(gpr(3, 0x80000000)),
        CaseBuilder("ML of 2^32-1 by 2^32-1 is unsigned", {"ML 2,4(0,11)"})
            .reg(3, kHigh | 0xFFFFFFFF)
            .expect(gpr(2, 0xA5A5A5A5FFFFFFFE))
            .expect(gpr(3, kHigh | 1)),
        CaseBuilder("ML of X'80000000' by X'80000001'", {"ML 4,0(0,11)"})
            .reg(5, 0x80000000)
            .expect(gpr(4, 0xA5A5A5A540000000))
            .expect(gpr(5, 0x80000000)),
        CaseBuilder("MSR of 65536 by 65536 keeps the low 32 bits and the condition code", {"MSR 2,3"})
            .reg(2, kHigh | 0x10000)
            .reg(3, 0x10000)
            .cc(1)
            .expect(gpr(2, kHigh))
            .expect(condition(1)),
        CaseBuilder("MSR of -2^31 by -1 wraps silently", {"MSR 2,3"})
            .reg(2, 0x80000000)
            .reg(3, 0xFFFFFFFF)
            .cc(2)
            .expect(gpr(2, 0x80000000))
            .expect(condition(2)),
        CaseBuilder("MSR of -3 by 7", {"MSR 2,3"})
            .reg(2, 0xFFFFFFFD)
            .reg(3, 7)
            .expect(gpr(2, 0xFFFFFFEB)),
        CaseBuilder("MH by the halfword X'8000' (-32768)", {"MH 2,16(0,11)"})
            .reg(2, kHigh | 3)
            .expect(gpr(2, kHigh | 0xFFFE8000)),
        CaseBuilder("MH by X'FF7F' (-129) of a negative value", {"MH 2,20(0,11)"})
            .reg(2, 0xFFFFFFFE)
            .expect(gpr(2, 0x102)),
        CaseBuilder("MH of -2^31 by X'8000' keeps the low 32 bits", {"MH 2,16(0,11)"})
            .reg(2, 0x80000000)
            .expect(gpr(2, 0)),
        CaseBuilder("MH by X'7FFF' overflows silently", {"MH 2,18(0,11)"})
            .reg(2, 0x00020001)
            .cc(3)
            .expect(gpr(2, 0xFFFE7FFF))
            .expect(condition(3)),
        CaseBuilder("MHI by -1 of -2^31", {"MHI 2,-1"})
            .reg(2, kHigh | 0x80000000)
            .expect(gpr(2, kHigh | 0x80000000)),
        CaseBuilder("MHI by -32768", {"MHI 2,-32768"})
            .reg(2, 5)
            .expect(gpr(2, 0xFFFD8000)),
        // tavixa has no MSGF mnemonic: the instruction is written as constants.
        CaseBuilder("MSGF by the word X'80000001' sign-extended",
                    {Line("DC X'E320B000001C'", "msgf 2,0(0,11)")})
            .reg(2, 3)
            .expect(gpr(2, 0xFFFFFFFE80000003)),
        CaseBuilder("MSGF of -1 by X'7FFFFFFF' uses all 64 bits",
                    {Line("DC X'E340B01C001C'", "msgf 4,28(0,11)")})
            .reg(4, 0xFFFFFFFFFFFFFFFF)
            .expect(gpr(4, 0xFFFFFFFF80000001)),
        CaseBuilder("MSGF keeps the low 64 bits of the product",
                    {Line("DC X'E340B000001C'", "msgf 4,0(0,11)")})
            .reg(4, 0x4000000000000000)
            .cc(1)
            .expect(gpr(4, 0x4000000000000000))
            .expect(condition(1)),
    };
    // These multiplies leave the condition code alone, so a case that sets one expects the same
    // one back, even when the product overflows: MH of X'00020001' by X'7FFF' leaves FFFE7FFF and
    // condition code 3.
    reference().check(cases);
}

// The dividend is the register pair read as one number; the remainder replaces the even register
// and the quotient the odd one. Signed quotients are cut toward zero and the remainder takes the
// dividend's sign: -7 by 2 gives -3 and -1, while 7 by -2 gives -3 and 1. A dividend smaller than
// the divisor, such as -100 by -2^31+1, comes back whole as the remainder with quotient 0.
TEST(MultiplyDivideTest, Divide) {
    TAVIX_REQUIRE_REFERENCE();
    // An unsigned quotient fits as long as the even register is below the divisor, so FFFFFFFE
    // FFFFFFFF by FFFFFFFF is the largest 32-bit case: quotient FFFFFFFF, remainder FFFFFFFE. For
    // the divisor 2^63+1, the dividend 0x1234 * 2^64 + 0x5678 gives the quotient 2 * 0x1234 =
    // 0x2468 and the remainder 0x5678 - 0x2468 = 0x3210.
    const std::vector<RefCase> cases = {
        CaseBuilder("DR of -7 by 2: quotient -3, remainder -1", {"DR 2,4"})
            .reg(2, kHigh | 0xFFFFFFFF)
            .reg(3, kHigh | 0xFFFFFFF9)
            .reg(4, 2)
            .cc(3)
            .expect(gpr(2, kHigh | 0xFFFFFFFF))
            .expect(gpr(3, kHigh | 0xFFFFFFFD))
            .expect(condition(3)),
        CaseBuilder("DR of 7 by -2: quotient -3, remainder 1", {"DR 2,4"})
            .reg(2, 0)
            .reg(3, 7)
            .reg(4, 0xFFFFFFFE)
            .expect(gpr(2, 1))
            .expect(gpr(3, 0xFFFFFFFD)),
        CaseBuilder("DR of -2^31 by 1", {"DR 4,6"})
            .reg(4, 0xFFFFFFFF)
            .reg(5, 0x80000000)
            .reg(6, 1)
            .expect(gpr(4, 0))
            .expect(gpr(5, 0x80000000)),
        CaseBuilder("DR of -2^31 by -2^31", {"DR 4,6"})
            .reg(4, 0xFFFFFFFF)
            .reg(5, 0x80000000)
            .reg(6, 0x80000000)
            .expect(gpr(4, 0))
            .expect(gpr(5, 1)),
        CaseBuilder("DR of 2^62-2^31 by -2^31", {"DR 4,6"})
            .reg(4, 0x3FFFFFFF)
            .reg(5, 0x80000000)
            .reg(6, 0x80000000)
            .expect(gpr(4, 0))
            .expect(gpr(5, 0x80000001)),
        CaseBuilder("DR by the odd register of the pair", {"DR 2,3"})
            .reg(2, 0)
            .reg(3, 9)
            .expect(gpr(2, 0))
            .expect(gpr(3, 1)),
        CaseBuilder("D of 2^62-2^32 by the word 2^31-1", {"D 2,28(0,11)"})
            .reg(2, kHigh | 0x3FFFFFFF)
            .reg(3, 0)
            .expect(gpr(2, kHigh | 0x7FFFFFFE))
            .expect(gpr(3, 0x7FFFFFFE)),
        CaseBuilder("D of -100 by X'80000001' (-2^31+1)", {"D 2,0(0,11)"})
            .reg(2, 0xFFFFFFFF)
            .reg(3, 0xFFFFFF9C)
            .expect(gpr(2, 0xFFFFFF9C))
            .expect(gpr(3, 0)),
        CaseBuilder("DLR: the dividend and divisor are unsigned", {"DLR 2,4"})
            .reg(2, kHigh | 0xFFFFFFFE)
            .reg(3, kHigh | 0xFFFFFFFF)
            .reg(4, 0xFFFFFFFF)
            .expect(gpr(2, kHigh | 0xFFFFFFFE))
            .expect(gpr(3, kHigh | 0xFFFFFFFF)),
        CaseBuilder("DLR of 2^32 by 2^31", {"DLR 2,4"})
            .reg(2, 1)
            .reg(3, 0)
            .reg(4, 0x80000000)
            .expect(gpr(2, 0))
            .expect(gpr(3, 2)),
        CaseBuilder("DLR of 2^32+5 by 3", {"DLR 6,8"})
            .reg(6, 1)
            .reg(7, 5)
            .reg(8, 3)
            .expect(gpr(6, 0))
            .expect(gpr(7, 0x55555557)),
        CaseBuilder("DL by the word X'80000001'", {"DL 2,0(0,11)"})
            .reg(2, 0x40000000)
            .reg(3, 0x00000000)
            .expect(gpr(2, 1))
            .expect(gpr(3, 0x7FFFFFFF)),
        CaseBuilder("DL of all ones by all ones", {"DL 2,4(0,11)"})
            .reg(2, 0xFFFFFFFE)
            .reg(3, 0xFFFFFFFF)
            .expect(gpr(2, 0xFFFFFFFE))
            .expect(gpr(3, 0xFFFFFFFF)),
        CaseBuilder("DLGR of 2^64-1 by 2^32+1", {"DLGR 2,4"})
            .reg(2, 0)
            .reg(3, 0xFFFFFFFFFFFFFFFF)
            .reg(4, 0x100000001)
            .expect(gpr(2, 0))
            .expect(gpr(3, 0xFFFFFFFF)),
        CaseBuilder("DLGR of 2^64 by 2", {"DLGR 2,4"})
            .reg(2, 1)
            .reg(3, 0)
            .reg(4, 2)
            .expect(gpr(2, 0))
            .expect(gpr(3, 0x8000000000000000)),
        CaseBuilder("DLGR of the largest dividend that fits", {"DLGR 2,4"})
            .reg(2, 0xFFFFFFFFFFFFFFFE)
            .reg(3, 0xFFFFFFFFFFFFFFFF)
            .reg(4, 0xFFFFFFFFFFFFFFFF)
            .expect(gpr(2, 0xFFFFFFFFFFFFFFFE))
            .expect(gpr(3, 0xFFFFFFFFFFFFFFFF)),
        CaseBuilder("DLGR by a divisor above 2^63", {"DLGR 6,8"})
            .reg(6, 0x1234)
            .reg(7, 0x5678)
            .reg(8, 0x8000000000000001)
            .expect(gpr(6, 0x3210))
            .expect(gpr(7, 0x2468)),
        CaseBuilder("DLG by the doubleword X'0102030405060708'", {"DLG 2,8(0,11)"})
            .reg(2, 0)
            .reg(3, 0xFFFFFFFFFFFFFFFF)
            .expect(gpr(2, 0x000102030405060F))
            .expect(gpr(3, 0xFE)),
    };
    reference().check(cases);
}

// One instruction run by itself in a child process. The hex text is its machine code: 1D24 is
// opcode 1D (DR) with register fields 2 and 4.
struct FatalCase {
    const char* what;
    const char* hex;
    const char* message; // in the abend's line; null: the instruction runs
};

// The table below stores this very pointer and the check compares pointers with it to pick the
// ABEND code. A row that spelled the same text as a literal of its own might not compare equal and
// would then be held to S0C9.
constexpr const char* kOdd = "SPECIFICATION EXCEPTION: ODD REGISTER";
constexpr const char* kZero = "FIXED-POINT-DIVIDE EXCEPTION: DIVIDE BY ZERO";
// Shares ABEND S0C9 with the zero divisor, so only the message text tells the two causes apart.
constexpr const char* kLarge = "FIXED-POINT-DIVIDE EXCEPTION: QUOTIENT TOO LARGE";

// Register 4 holds 0 and register 12 the address of zeroed storage; every
// other register holds 1. An odd pair register is the specification exception
// (ABEND S0C6); a zero divisor or a quotient too large for its register, as
// qemu-s390x raises it, the fixed-point divide exception (S0C9).
TEST(MultiplyDivideTest, OddPairRegisterAndZeroDivisorEndTheRun) {
    // The register values decide which path a row takes. DR 2,5 divides registers 2 and 3, both 1,
    // by 1: the quotient 2^32+1 needs 33 bits. DLGR 4,5 has 0 in its even register, so it divides
    // 1 by 1 and runs. The rows with an odd register and a zero divisor together fix the order of
    // the two checks.
    const FatalCase cases[] = {
        {"MR 3,5", "1C35", kOdd},
        {"M 1,0(0,12)", "5C10C000", kOdd},
        {"ML 15,0(0,12)", "E3F0C0000096", kOdd},
        {"DR 3,5", "1D35", kOdd},
        {"D 5,0(0,12)", "5D50C000", kOdd},
        {"DLR 15,5", "B99700F5", kOdd},
        {"DL 15,0(0,12)", "E3F0C0000097", kOdd},
        {"DLGR 15,5", "B98700F5", kOdd},
        {"DLG 15,0(0,12)", "E3F0C0000087", kOdd},
        {"DR 3,4: odd register reported before the zero divisor", "1D34", kOdd},
        {"DLG 1,0(0,12): odd register reported before the zero divisor", "E310C0000087", kOdd},
        {"DR 2,4", "1D24", kZero},
        {"D 2,0(0,12)", "5D20C000", kZero},
        {"DLR 2,4", "B9970024", kZero},
        {"DL 2,0(0,12)", "E320C0000097", kZero},
        {"DLGR 2,4", "B9870024", kZero},
        {"DLG 2,0(0,12)", "E320C0000087", kZero},
        {"DLGR 14,4", "B98700E4", kZero},
        {"DR 2,5: a quotient of 2^32+1", "1D25", kLarge},
        {"DLR 2,5: a quotient of 2^32+1", "B9970025", kLarge},
        {"DLGR 14,5: a quotient of 2^64+1", "B98700E5", kLarge},
        {"DLGR 4,5 with a quotient that fits runs", "B9870045", nullptr},
        {"MR 14,4 runs", "1CE4", nullptr},
    };
    std::vector<std::pair<int, uint64_t>> regs;
    for (int n = 0; n < 16; ++n) regs.emplace_back(n, 1);
    // Registers 4 and 12 are already in the list with the value 1 from the loop. Their real values
    // must come after it so that they are the ones that remain.
    regs.emplace_back(4, 0);
    regs.emplace_back(12, 0x300000);
    for (const FatalCase& c : cases) {
        SCOPED_TRACE(c.what);
        // Sixteen zero bytes cover the widest storage operand here, the doubleword of DLG, so each
        // storage divide with an even register meets a zero divisor.
        const auto zeroOperand = [](VM* vm) { vm->getDataArea()->getMemory()->set(0x300000, 0, 16); };
        // A program check ends the whole process, which would take the test runner with it; the
        // child confines that and hands back its exit status and output.
        const ChildResult child = runPlacedInChild({.hex = c.hex, .regs = regs, .setup = zeroOperand}, printRan);
        if (c.message == nullptr) {
            EXPECT_EQ(child.status, 0) << child.output;
            // Exit status 0 alone would not show that control got past the instruction, so the
            // text printed after it is required as well.
            EXPECT_NE(child.output.find("RAN"), std::string::npos) << child.output;
            continue;
        }
        EXPECT_TRUE(endedByProgramCheck(child.status, child.output, c.message == kOdd ? "S0C6" : "S0C9", c.message));
        // A count of 1 means that the run ended on the placed instruction itself, with nothing
        // executed after it.
        EXPECT_NE(child.output.find("EXECUTED INSTRUCTION COUNT = [1]"), std::string::npos) << child.output;
        EXPECT_EQ(child.output.find("RAN"), std::string::npos) << child.output;
    }
}

} // namespace
} // namespace tavix::test
