// Fixed-point add and subtract (signed and logical), the register loads with
// sign handling, against qemu-s390x; SW, which qemu does not run, against
// hand-worked values; the trace texts in a child run. Expected values are
// worked out by hand.
//
// Deliberate: overflow only sets condition code 3 and stores the wrapped
// result; the program mask is never consulted (no cases start with mask bits
// set, so qemu raises no fixed-point-overflow interruption either).
#include <cctype>
#include <cstddef>
#include <cstdlib>
#include <string>

#include "InsnCases.h"
#include "support/ChildProcess.h"
#include "vm/DataArea.h"
#include "vm/Interpreter.h"
#include "vm/Logger.h"
#include "vm/VM.h"

using namespace tavix::vm;

namespace tavix::test {
namespace {

// A recognizable high word for 32-bit operations, which must leave it alone. If the carry of
// FFFFFFFF plus 1 leaked out of the low word, 12345678 would turn into 12345679 and the register
// check would fail.
constexpr uint64_t kHigh = 0x1234567800000000ull;
// As a signed value this is -2^63, the one 64-bit number whose negation does not fit.
constexpr uint64_t kMin64 = 0x8000000000000000ull;
// The largest signed value, 2^63 - 1. Adding 1 gives the bit pattern of kMin64, the smallest step
// that overflows.
constexpr uint64_t kMax64 = 0x7FFFFFFFFFFFFFFFull;
// Stands for -1 in the signed cases and for 2^64 - 1 in the logical ones. The bits are the same,
// but the condition codes follow different rules.
constexpr uint64_t kOnes = ~uint64_t{0};

// The high word register n starts with.
uint64_t highOf(int n) { return defaultRegister(n) & 0xFFFFFFFF00000000ull; }

// A signed add sets condition code 0 for zero, 1 for negative, 2 for positive and 3 for overflow,
// and overflow goes before the sign of the stored result. 7FFFFFFF plus 1 stores 80000000, which
// looks negative, yet the code is 3 and not 1. 5 plus FFFFFFFB also carries out of the word, but 5
// plus -5 is an ordinary zero, so a carry alone is no overflow.
TEST(FixedPointAddTest, AddRegisterAndLoadRegister) {
    TAVIX_REQUIRE_REFERENCE();
    // Where a case presets the condition code, the instruction has to prove itself against it. The
    // add to zero starts with 3 and must end with 0, while LR starts with 1 and must leave it. The
    // high words of R3 set to FFFFFFFF show that the second operand's upper half takes no part.
    const std::vector<RefCase> cases = {
        CaseBuilder("AR overflow to -2^31 sets condition code 3 and keeps the high word", {"AR 2,3"})
            .reg(2, kHigh | 0x7FFFFFFF)
            .reg(3, 0xFFFFFFFF00000001)
            .expect(gpr(2, kHigh | 0x80000000))
            .expect(condition(3)),
        CaseBuilder("AR negative overflow wraps", {"AR 2,3"})
            .reg(2, 0x80000000)
            .reg(3, 0xFFFFFFFF)
            .expect(gpr(2, 0x7FFFFFFF))
            .expect(condition(3)),
        CaseBuilder("AR to zero sets condition code 0", {"AR 2,3"})
            .reg(2, 5)
            .reg(3, 0xFFFFFFFB)
            .cc(3)
            .expect(gpr(2, 0))
            .expect(condition(0)),
        CaseBuilder("AR to a negative sum sets condition code 1", {"AR 2,3"})
            .reg(2, 5)
            .reg(3, 0xFFFFFFF0)
            .expect(condition(1)),
        CaseBuilder("AR to a positive sum sets condition code 2", {"AR 2,3"})
            .reg(2, kHigh | 5)
            .reg(3, 7)
            .expect(gpr(2, kHigh | 12))
            .expect(condition(2)),
        CaseBuilder("AR of a register to itself doubles it", {"AR 4,4"})
            .reg(4, 0x40000000)
            .expect(gpr(4, 0x80000000))
            .expect(condition(3)),
        CaseBuilder("LR copies the low word and leaves the condition code", {"LR 2,3"})
            .reg(2, kHigh)
            .reg(3, 0xFFFFFFFF87654321)
            .cc(1)
            .expect(gpr(2, kHigh | 0x87654321))
            .expect(condition(1)),
    };
    reference().check(cases);
}

// Data area: 0: 80000001, 4: FFFFFFFF, 8: 0102030405060708, 16: 8000 7FFF,
// 20: FF7F 1234, 24: 0, 28: 7FFFFFFF, 32: 00000001.
TEST(FixedPointAddTest, SignedSubtractStorageHalfwordAndImmediate) {
    // Overflow of a subtract must be judged on the subtract itself. For 0 minus -2^31, negating
    // the second operand gives 80000000 again, and adding that to 0 does not overflow, so a
    // negate-and-add would report 1 where 3 is expected. The mirror case is S of 80000001: from 0
    // the difference is 2^31 - 1 and still fits, from 2 it is 2^31 + 1 and wraps to 80000001 with
    // code 3.
    TAVIX_REQUIRE_REFERENCE();
    // Odd addresses read across the listed fields. With R3 = 20, A 2,9(3,11) takes the bytes at 29
    // to 32, FF FF FF 00, which is -256 and cancels X'100'. S at 3 takes 01 FF FF FF, and AH at 17
    // takes 00 7F. Halfwords and immediates are widened with their sign before the operation, so
    // SH of X'8000' from 5 adds 32768 and gives 8005. Changing a byte of the data area can
    // therefore alter several cases.
    const std::vector<RefCase> cases = {
        CaseBuilder("SR to a positive difference", {"SR 2,3"})
            .reg(2, kHigh | 5)
            .reg(3, 3)
            .expect(gpr(2, kHigh | 2))
            .expect(condition(2)),
        CaseBuilder("SR to a negative difference", {"SR 2,3"})
            .reg(2, kHigh | 3)
            .reg(3, 5)
            .expect(gpr(2, kHigh | 0xFFFFFFFE))
            .expect(condition(1)),
        CaseBuilder("SR of a register from itself clears the low word only", {"SR 2,2"})
            .reg(2, kHigh | 0x80000000)
            .cc(3)
            .expect(gpr(2, kHigh))
            .expect(condition(0)),
        CaseBuilder("SR -2^31 minus 1 overflows to 2^31 - 1", {"SR 2,3"})
            .reg(2, kHigh | 0x80000000)
            .reg(3, 1)
            .expect(gpr(2, kHigh | 0x7FFFFFFF))
            .expect(condition(3)),
        CaseBuilder("SR 0 minus -2^31 overflows and stays -2^31", {"SR 2,3"})
            .reg(2, 0)
            .reg(3, 0x80000000)
            .expect(gpr(2, 0x80000000))
            .expect(condition(3)),
        CaseBuilder("SR reads only the low words", {"SR 2,3"})
            .reg(2, 0x0000000100000007)
            .reg(3, 0xFFFFFFFF00000007)
            .expect(gpr(2, 0x0000000100000000))
            .expect(condition(0)),
        CaseBuilder("A of 2^31 - 1 to 1 overflows", {"A 2,28(0,11)"})
            .reg(2, kHigh | 1)
            .expect(gpr(2, kHigh | 0x80000000))
            .expect(condition(3)),
        CaseBuilder("A of a word at an odd address (FFFFFF00)", {"LA 3,20(0,0)", "A 2,9(3,11)"})
            .reg(2, kHigh | 0x100)
            .expect(gpr(2, kHigh))
            .expect(condition(0)),
        CaseBuilder("A of -2^31 + 1 to -2 overflows to 2^31 - 1", {"A 2,0(0,11)"})
            .reg(2, 0xFFFFFFFE)
            .expect(gpr(2, 0x7FFFFFFF))
            .expect(condition(3)),
        CaseBuilder("S of -2^31 + 1 from 0", {"S 2,0(0,11)"})
            .reg(2, kHigh)
            .expect(gpr(2, kHigh | 0x7FFFFFFF))
            .expect(condition(2)),
        CaseBuilder("S of -2^31 + 1 from 2 overflows", {"S 2,0(0,11)"})
            .reg(2, 2)
            .expect(gpr(2, 0x80000001))
            .expect(condition(3)),
        CaseBuilder("S of a word at an address ending in 3 (01FFFFFF)", {"S 2,3(0,11)"})
            .reg(2, kHigh | 0x01FFFFFF)
            .expect(gpr(2, kHigh))
            .expect(condition(0)),
        CaseBuilder("AH sign-extends X'8000'", {"AH 2,16(0,11)"})
            .reg(2, kHigh)
            .expect(gpr(2, kHigh | 0xFFFF8000))
            .expect(condition(1)),
        CaseBuilder("AH of the halfword at an odd address (007F)", {"AH 2,17(0,11)"})
            .reg(2, 1)
            .expect(gpr(2, 0x80))
            .expect(condition(2)),
        CaseBuilder("AH of X'7FFF' to 2^31 - 1 overflows", {"AH 2,18(0,11)"})
            .reg(2, kHigh | 0x7FFFFFFF)
            .expect(gpr(2, kHigh | 0x80007FFE))
            .expect(condition(3)),
        CaseBuilder("SH of X'7FFF' from -2^31 overflows", {"SH 2,18(0,11)"})
            .reg(2, 0x80000000)
            .expect(gpr(2, 0x7FFF8001))
            .expect(condition(3)),
        CaseBuilder("SH of X'FF7F' (-129) from -129", {"SH 2,20(0,11)"})
            .reg(2, kHigh | 0xFFFFFF7F)
            .expect(gpr(2, kHigh))
            .expect(condition(0)),
        CaseBuilder("SH of X'8000' from 5", {"SH 2,16(0,11)"}).reg(2, 5).expect(gpr(2, 0x8005)).expect(condition(2)),
        CaseBuilder("AHI of 1 to 2^31 - 1 overflows", {"AHI 2,1"})
            .reg(2, kHigh | 0x7FFFFFFF)
            .expect(gpr(2, kHigh | 0x80000000))
            .expect(condition(3)),
        CaseBuilder("AHI sign-extends its immediate", {"AHI 2,-1"})
            .reg(2, kHigh)
            .expect(gpr(2, kHigh | 0xFFFFFFFF))
            .expect(condition(1)),
        CaseBuilder("AHI of -32768 to 32768", {"AHI 2,-32768"})
            .reg(2, kHigh | 0x8000)
            .expect(gpr(2, kHigh))
            .expect(condition(0)),
        CaseBuilder("AHI of 32767", {"AHI 2,32767"}).reg(2, 1).expect(gpr(2, 0x8000)).expect(condition(2)),
    };
    reference().check(cases);
}

// The condition code must come from the full 64 bits. FFFFFFFF plus 1 is 100000000, whose low word
// is zero, and the expected code is 2 for positive. Doubling -2^63 stores 0 but must report 3,
// since overflow also goes before the zero test.
TEST(FixedPointAddTest, SixtyFourBitSignedAdd) {
    TAVIX_REQUIRE_REFERENCE();
    // The AGHI cases stand on both sides of the limit: 1 added to 2^63 - 2 reaches 2^63 - 1 with
    // code 2, and 1 added to 2^63 - 1 wraps with code 3. The immediate X'8000' has to be extended
    // through the high word, giving FFFFFFFFFFFF8000 from a zero register.
    const std::vector<RefCase> cases = {
        CaseBuilder("AGR of 1 to 2^63 - 1 overflows to -2^63", {"AGR 2,3"})
            .reg(2, kMax64)
            .reg(3, 1)
            .expect(gpr(2, kMin64))
            .expect(condition(3)),
        CaseBuilder("AGR of -1 to -2^63 overflows to 2^63 - 1", {"AGR 2,3"})
            .reg(2, kMin64)
            .reg(3, kOnes)
            .expect(gpr(2, kMax64))
            .expect(condition(3)),
        CaseBuilder("AGR of -2^63 to itself overflows to 0", {"AGR 2,2"})
            .reg(2, kMin64)
            .expect(gpr(2, 0))
            .expect(condition(3)),
        CaseBuilder("AGR carries into the high word", {"AGR 2,3"})
            .reg(2, 0xFFFFFFFF)
            .reg(3, 1)
            .expect(gpr(2, 0x100000000))
            .expect(condition(2)),
        CaseBuilder("AGR to zero", {"AGR 2,3"})
            .reg(2, 0x100000000)
            .reg(3, 0xFFFFFFFF00000000)
            .expect(gpr(2, 0))
            .expect(condition(0)),
        CaseBuilder("AGR to a negative sum", {"AGR 2,3"})
            .reg(2, 3)
            .reg(3, 0xFFFFFFFFFFFFFFFB)
            .expect(gpr(2, 0xFFFFFFFFFFFFFFFE))
            .expect(condition(1)),
        CaseBuilder("AGR of -2^63 and 2^63 - 1", {"AGR 2,3"})
            .reg(2, kMin64)
            .reg(3, kMax64)
            .expect(gpr(2, kOnes))
            .expect(condition(1)),
        CaseBuilder("AGHI of -1 to -2^63 wraps to 2^63 - 1", {"AGHI 2,-1"})
            .reg(2, kMin64)
            .expect(gpr(2, kMax64))
            .expect(condition(3)),
        CaseBuilder("AGHI of 1 to 2^63 - 2 reaches 2^63 - 1", {"AGHI 2,1"})
            .reg(2, kMax64 - 1)
            .expect(gpr(2, kMax64))
            .expect(condition(2)),
        CaseBuilder("AGHI of 1 to 2^63 - 1 overflows", {"AGHI 2,1"})
            .reg(2, kMax64)
            .expect(gpr(2, kMin64))
            .expect(condition(3)),
        CaseBuilder("AGHI sign-extends to 64 bits", {"AGHI 2,-32768"})
            .reg(2, 0)
            .expect(gpr(2, 0xFFFFFFFFFFFF8000))
            .expect(condition(1)),
        CaseBuilder("AGHI of 1 to all ones gives 0", {"AGHI 2,1"})
            .reg(2, kOnes)
            .cc(2)
            .expect(gpr(2, 0))
            .expect(condition(0)),
    };
    reference().check(cases);
}

// For a logical add, code 0 is zero without carry, 1 nonzero without carry, 2 zero with carry and
// 3 nonzero with carry. A subtract uses the same codes with no borrow in the place of carry: 5
// minus 3 gives 3, 3 minus 5 gives 1 and 5 minus 5 gives 2. Without a borrow coming in, a subtract
// cannot give 0, because a zero difference means equal operands and so no borrow.
TEST(FixedPointAddTest, LogicalAddAndSubtractEveryConditionCode) {
    TAVIX_REQUIRE_REFERENCE();
    // Carry means a carry out of the operand's own width. ALGR of FFFFFFFF and 1 passes a carry
    // between the words, but none leaves the 64 bits, so the code is 1, where ALR of the same low
    // words gives 2. ALY and SLG also take negative displacements: 48 - 44 reaches the FFFFFFFF at
    // 4, and 32 - 24 the doubleword at 8. SLG at 9 reads up to byte 16, so its operand ends in 80.
    const std::vector<RefCase> cases = {
        CaseBuilder("ALR of 0 and 0: zero, no carry", {"ALR 2,3"})
            .reg(2, kHigh)
            .reg(3, 0)
            .cc(3)
            .expect(gpr(2, kHigh))
            .expect(condition(0)),
        CaseBuilder("ALR of 5 and 0: nonzero, no carry", {"ALR 2,3"})
            .reg(2, kHigh | 5)
            .reg(3, 0xFFFFFFFF00000000)
            .expect(gpr(2, kHigh | 5))
            .expect(condition(1)),
        CaseBuilder("ALR of 2^32 - 1 and 1: zero with carry, high word kept", {"ALR 2,3"})
            .reg(2, kHigh | 0xFFFFFFFF)
            .reg(3, 1)
            .expect(gpr(2, kHigh))
            .expect(condition(2)),
        CaseBuilder("ALR of 2^32 - 1 and 2: nonzero with carry", {"ALR 2,3"})
            .reg(2, 0xFFFFFFFF)
            .reg(3, 2)
            .expect(gpr(2, 1))
            .expect(condition(3)),
        CaseBuilder("SLR 5 minus 3: nonzero, no borrow", {"SLR 2,3"})
            .reg(2, kHigh | 5)
            .reg(3, 3)
            .expect(gpr(2, kHigh | 2))
            .expect(condition(3)),
        CaseBuilder("SLR 3 minus 5: nonzero with borrow", {"SLR 2,3"})
            .reg(2, kHigh | 3)
            .reg(3, 5)
            .expect(gpr(2, kHigh | 0xFFFFFFFE))
            .expect(condition(1)),
        CaseBuilder("SLR 5 minus 5: zero, no borrow", {"SLR 2,3"})
            .reg(2, 5)
            .reg(3, kHigh | 5)
            .expect(gpr(2, 0))
            .expect(condition(2)),
        CaseBuilder("SLR of a register from itself", {"SLR 4,4"})
            .reg(4, kHigh | 0x80000000)
            .expect(gpr(4, kHigh))
            .expect(condition(2)),
        CaseBuilder("AL of FFFFFFFF and 1: zero with carry", {"AL 2,4(0,11)"})
            .reg(2, kHigh | 1)
            .expect(gpr(2, kHigh))
            .expect(condition(2)),
        CaseBuilder("AL of the word at an odd address (000001FF)", {"AL 2,1(0,11)"})
            .reg(2, 1)
            .expect(gpr(2, 0x200))
            .expect(condition(1)),
        CaseBuilder("AL of 80000001 to 80000000: nonzero with carry", {"AL 2,0(0,11)"})
            .reg(2, 0x80000000)
            .expect(gpr(2, 1))
            .expect(condition(3)),
        CaseBuilder("SL of equal words", {"SL 2,0(0,11)"})
            .reg(2, kHigh | 0x80000001)
            .expect(gpr(2, kHigh))
            .expect(condition(2)),
        CaseBuilder("SL of 1 from 0 borrows", {"SL 2,32(0,11)"})
            .reg(2, 0)
            .expect(gpr(2, 0xFFFFFFFF))
            .expect(condition(1)),
        CaseBuilder("SL of the word at an address ending in 3 (01FFFFFF)", {"SL 2,3(0,11)"})
            .reg(2, 0x02000000)
            .expect(gpr(2, 1))
            .expect(condition(3)),
        CaseBuilder("ALY with a negative displacement", {"LA 12,48(0,11)", "ALY 2,-44(0,12)"})
            .reg(2, kHigh | 0xFFFFFFFF)
            .expect(gpr(2, kHigh | 0xFFFFFFFE))
            .expect(condition(3)),
        CaseBuilder("ALY of 0 to 0", {"ALY 2,24(0,11)"}).reg(2, kHigh).cc(1).expect(gpr(2, kHigh)).expect(condition(0)),
        CaseBuilder("ALGR of 5 and 0", {"ALGR 2,3"}).reg(2, 5).reg(3, 0).expect(gpr(2, 5)).expect(condition(1)),
        CaseBuilder("ALGR of 2^63 and 1", {"ALGR 2,3"})
            .reg(2, kMin64)
            .reg(3, 1)
            .expect(gpr(2, kMin64 | 1))
            .expect(condition(1)),
        CaseBuilder("ALGR of 2^64 - 1 and 1", {"ALGR 2,3"})
            .reg(2, kOnes)
            .reg(3, 1)
            .expect(gpr(2, 0))
            .expect(condition(2)),
        CaseBuilder("ALGR of 2^64 - 1 to itself", {"ALGR 2,2"})
            .reg(2, kOnes)
            .expect(gpr(2, kOnes - 1))
            .expect(condition(3)),
        CaseBuilder("ALGR of 0 and 0", {"ALGR 2,3"}).reg(2, 0).reg(3, 0).cc(2).expect(condition(0)),
        CaseBuilder("ALGR carries across the words", {"ALGR 2,3"})
            .reg(2, 0xFFFFFFFF)
            .reg(3, 1)
            .expect(gpr(2, 0x100000000))
            .expect(condition(1)),
        CaseBuilder("SLGR 5 minus 3", {"SLGR 2,3"}).reg(2, 5).reg(3, 3).expect(gpr(2, 2)).expect(condition(3)),
        CaseBuilder("SLGR 3 minus 5", {"SLGR 2,3"}).reg(2, 3).reg(3, 5).expect(gpr(2, kOnes - 1)).expect(condition(1)),
        CaseBuilder("SLGR 5 minus 5", {"SLGR 2,3"}).reg(2, 5).reg(3, 5).expect(gpr(2, 0)).expect(condition(2)),
        CaseBuilder("SLGR borrows across the words", {"SLGR 2,3"})
            .reg(2, 0x100000000)
            .reg(3, 1)
            .expect(gpr(2, 0xFFFFFFFF))
            .expect(condition(3)),
        CaseBuilder("SLG of the doubleword at 8 from itself", {"SLG 2,8(0,11)"})
            .reg(2, 0x0102030405060708)
            .expect(gpr(2, 0))
            .expect(condition(2)),
        CaseBuilder("SLG of the doubleword at an odd address borrows", {"SLG 2,9(0,11)"})
            .reg(2, 0)
            .expect(gpr(2, 0 - 0x0203040506070880ull))
            .expect(condition(1)),
        CaseBuilder("SLG with a negative displacement", {"LA 12,32(0,11)", "SLG 2,-24(0,12)"})
            .reg(2, kOnes)
            .expect(gpr(2, kOnes - 0x0102030405060708ull))
            .expect(condition(3)),
    };
    reference().check(cases);
}

// Codes 0 and 1 on entry mean that the previous subtract borrowed, so one more is taken off; 2 and
// 3 mean no borrow. After code 1, 5 minus 5 becomes -1, all ones with code 1. The borrow must not
// simply be added to the second operand in 64 bits: 2^64 - 1 plus 1 wraps to 0, and 0 minus 0
// would then report 2. The true difference is -2^64, which stores 0 and borrows, so the code is 0.
TEST(FixedPointAddTest, SubtractWithBorrowTakesTheConditionCode) {
    TAVIX_REQUIRE_REFERENCE();
    // The last case chains two instructions through the condition code. R2:R3 holds 2^64 and R4:R5
    // holds 1. SLGR makes R3 all ones and sets 1, then SLBGR computes 1 - 0 - 1 = 0 and sets 2.
    // That final code describes the high doubleword alone, although the 128-bit result is not
    // zero.
    const std::vector<RefCase> cases = {
        CaseBuilder("SLBGR 5 minus 5 after condition code 1", {"SLBGR 2,3"})
            .reg(2, 5)
            .reg(3, 5)
            .cc(1)
            .expect(gpr(2, kOnes))
            .expect(condition(1)),
        CaseBuilder("SLBGR 5 minus 5 after condition code 0", {"SLBGR 2,3"})
            .reg(2, 5)
            .reg(3, 5)
            .cc(0)
            .expect(gpr(2, kOnes))
            .expect(condition(1)),
        CaseBuilder("SLBGR 5 minus 5 after condition code 2", {"SLBGR 2,3"})
            .reg(2, 5)
            .reg(3, 5)
            .cc(2)
            .expect(gpr(2, 0))
            .expect(condition(2)),
        CaseBuilder("SLBGR 5 minus 5 after condition code 3", {"SLBGR 2,3"})
            .reg(2, 5)
            .reg(3, 5)
            .cc(3)
            .expect(gpr(2, 0))
            .expect(condition(2)),
        CaseBuilder("SLBGR 0 minus 2^64 - 1 after condition code 0", {"SLBGR 2,3"})
            .reg(2, 0)
            .reg(3, kOnes)
            .cc(0)
            .expect(gpr(2, 0))
            .expect(condition(0)),
        CaseBuilder("SLBGR 0 minus 2^64 - 1 without a borrow", {"SLBGR 2,3"})
            .reg(2, 0)
            .reg(3, kOnes)
            .cc(3)
            .expect(gpr(2, 1))
            .expect(condition(1)),
        CaseBuilder("SLBGR 10 minus 3 with a borrow", {"SLBGR 2,3"})
            .reg(2, 10)
            .reg(3, 3)
            .cc(1)
            .expect(gpr(2, 6))
            .expect(condition(3)),
        CaseBuilder("SLBGR 10 minus 3 without a borrow", {"SLBGR 2,3"})
            .reg(2, 10)
            .reg(3, 3)
            .cc(2)
            .expect(gpr(2, 7))
            .expect(condition(3)),
        CaseBuilder("SLBGR 2^64 - 1 minus 2^64 - 1 with a borrow", {"SLBGR 2,2"})
            .reg(2, kOnes)
            .cc(0)
            .expect(gpr(2, kOnes))
            .expect(condition(1)),
        CaseBuilder("a 128-bit subtract: SLGR on the low, SLBGR on the high doublewords", {"SLGR 3,5", "SLBGR 2,4"})
            .reg(2, 1)
            .reg(3, 0)
            .reg(4, 0)
            .reg(5, 1)
            .expect(gpr(2, 0))
            .expect(gpr(3, kOnes))
            .expect(condition(2)),
    };
    reference().check(cases);
}

// LCR and LPR can overflow for one input: the negation of 80000000 does not fit, so the value
// stays and the code is 3. LNR has no such input, since each positive word has a negative
// counterpart, and its codes here are 0 or 1. LTGR of 100000000 has a zero low word and must still
// report positive, while LTR looks at the low word alone and finds zero in FFFFFFFF00000000.
TEST(FixedPointAddTest, LoadAndTestComplementPositiveNegative) {
    TAVIX_REQUIRE_REFERENCE();
    // Cases that leave R2 at its starting value use highOf(2) for the upper half a 32-bit load
    // must keep. The LTGR cases need no such term, because the whole register is replaced.
    const std::vector<RefCase> cases = {
        CaseBuilder("LTR of zero", {"LTR 2,3"})
            .reg(2, kHigh | 0x55)
            .reg(3, 0xFFFFFFFF00000000)
            .cc(3)
            .expect(gpr(2, kHigh))
            .expect(condition(0)),
        CaseBuilder("LTR of a negative word", {"LTR 2,3"})
            .reg(2, kHigh)
            .reg(3, 0x80000000)
            .expect(gpr(2, kHigh | 0x80000000))
            .expect(condition(1)),
        CaseBuilder("LTR of a register with itself", {"LTR 4,4"})
            .reg(4, kHigh | 0x7FFFFFFF)
            .expect(gpr(4, kHigh | 0x7FFFFFFF))
            .expect(condition(2)),
        CaseBuilder("LTGR of -2^63", {"LTGR 2,3"}).reg(3, kMin64).expect(gpr(2, kMin64)).expect(condition(1)),
        CaseBuilder("LTGR of 2^32 (low word zero)", {"LTGR 2,3"})
            .reg(3, 0x100000000)
            .expect(gpr(2, 0x100000000))
            .expect(condition(2)),
        CaseBuilder("LTGR of zero", {"LTGR 2,3"}).reg(3, 0).cc(1).expect(gpr(2, 0)).expect(condition(0)),
        CaseBuilder("LCR of -2^31 stays -2^31", {"LCR 2,3"})
            .reg(2, kHigh)
            .reg(3, 0x80000000)
            .expect(gpr(2, kHigh | 0x80000000))
            .expect(condition(3)),
        CaseBuilder("LCR of zero", {"LCR 2,3"})
            .reg(2, kHigh | 9)
            .reg(3, 0)
            .cc(2)
            .expect(gpr(2, kHigh))
            .expect(condition(0)),
        CaseBuilder("LCR of 5", {"LCR 2,3"}).reg(3, 5).expect(gpr(2, highOf(2) | 0xFFFFFFFB)).expect(condition(1)),
        CaseBuilder("LCR of -5 in place", {"LCR 3,3"})
            .reg(3, kHigh | 0xFFFFFFFB)
            .expect(gpr(3, kHigh | 5))
            .expect(condition(2)),
        CaseBuilder("LCR of 2^31 - 1", {"LCR 2,3"})
            .reg(3, 0x7FFFFFFF)
            .expect(gpr(2, highOf(2) | 0x80000001))
            .expect(condition(1)),
        CaseBuilder("LPR of -2^31 stays -2^31", {"LPR 2,3"})
            .reg(2, kHigh)
            .reg(3, 0x80000000)
            .expect(gpr(2, kHigh | 0x80000000))
            .expect(condition(3)),
        CaseBuilder("LPR of -5", {"LPR 2,3"})
            .reg(2, kHigh)
            .reg(3, 0xFFFFFFFB)
            .expect(gpr(2, kHigh | 5))
            .expect(condition(2)),
        CaseBuilder("LPR of 7", {"LPR 2,3"}).reg(3, 7).expect(gpr(2, highOf(2) | 7)).expect(condition(2)),
        CaseBuilder("LPR of zero", {"LPR 2,3"}).reg(3, 0).cc(1).expect(gpr(2, highOf(2))).expect(condition(0)),
        CaseBuilder("LNR of -5", {"LNR 2,3"})
            .reg(2, kHigh)
            .reg(3, 0xFFFFFFFB)
            .expect(gpr(2, kHigh | 0xFFFFFFFB))
            .expect(condition(1)),
        CaseBuilder("LNR of 5 in place", {"LNR 3,3"})
            .reg(3, kHigh | 5)
            .expect(gpr(3, kHigh | 0xFFFFFFFB))
            .expect(condition(1)),
        CaseBuilder("LNR of zero", {"LNR 2,3"}).reg(3, 0).cc(2).expect(gpr(2, highOf(2))).expect(condition(0)),
        CaseBuilder("LNR of -2^31", {"LNR 2,3"})
            .reg(3, 0x80000000)
            .expect(gpr(2, highOf(2) | 0x80000000))
            .expect(condition(1)),
        CaseBuilder("LNR of 2^31 - 1", {"LNR 2,3"})
            .reg(3, 0x7FFFFFFF)
            .expect(gpr(2, highOf(2) | 0x80000001))
            .expect(condition(1)),
    };
    reference().check(cases);
}

// With the fixed-point-overflow mask bit on, the z/Architecture raises a
// program interruption (qemu ends the process): our machine only sets
// condition code 3, stores the wrapped result and goes on.
TEST(FixedPointAddTest, OverflowIgnoresTheProgramMask) {
    // X'0F000000' in R1 makes SPM set condition code 0 and all four program mask bits. Three
    // overflows follow: AR on 32 bits, AGHI on 64 bits and LCR of -2^31. The marks in R9 and R8
    // show that the run went on after the first and after the last of them. LA leaves the
    // condition code alone, so the final 3 is the one set by LCR.
    const std::vector<RefCase> cases = {
        CaseBuilder("overflow under a program mask of all ones",
                    {"SPM 1", "AR 2,3", "LA 9,1(0,0)", "AGHI 4,1", "LCR 5,5", "LA 8,1(0,0)"})
            .reg(1, 0x0F000000)
            .reg(2, kHigh | 0x7FFFFFFF)
            .reg(3, 1)
            .reg(4, kMax64)
            .reg(5, 0x80000000)
            .expect(gpr(2, kHigh | 0x80000000))
            .expect(gpr(4, kMin64))
            .expect(gpr(5, 0x80000000))
            .expect(gpr(8, 1))
            .expect(gpr(9, 1))
            .expect(condition(3)),
    };
    // Our machine alone is checked, so this test leaves out TAVIX_REQUIRE_REFERENCE.
    reference().checkOurs(cases);
}

// SW: floating-point register 2 is loaded from offset 40, the long HFP
// operand lies at offset 48 (49 for the odd-address case), the result is
// stored at offset 64. Register values are bit patterns: sign, 7-bit
// characteristic, 56-bit fraction.
struct SwCase {
    // The table rows are brace-initialized by position, so the order of these fields must match
    // the rows.
    const char* what;
    // The minuend, loaded by LD. For example 4110000000000000 has the characteristic 41, a factor
    // of 16, and the fraction 1/16, which makes 1.0.
    uint64_t first;
    // The subtrahend, read from storage by SW. It takes part with its sign reversed, so
    // subtracting -1.0 adds the fractions.
    uint64_t second;
    // The exact bits STD must store. Leading zero digits count: 4201000000000000 and
    // 4110000000000000 are both 1.0, but just the first is accepted where the row names it.
    uint64_t result;
    // 0 for a zero fraction, 1 for a result below zero and 2 for one above. The fraction decides
    // and not the sign bit: C100000000000000 belongs to code 0.
    int cc;
};

// Lays out a doubleword the way the machine stores it, whatever the byte order of the host. The
// shift runs from 56 down to 0, so 0x4110000000000000 gives 41 first, then 10, then six zero
// bytes.
std::vector<uint8_t> bigEndian(uint64_t v) {
    std::vector<uint8_t> bytes(8);
    for (int i = 0; i < 8; ++i)
        bytes[static_cast<size_t>(i)] = static_cast<uint8_t>(v >> (56 - 8 * i));
    return bytes;
}

// Builds the LD, SW, STD sequence and puts both operands into the case's data. secondOffset goes
// into the SW operand and into the copy below, so the instruction and the bytes cannot drift
// apart.
RefCase swCase(const SwCase& c, size_t secondOffset) {
    // The starting condition code always differs from the expected one: 3 when 0 is expected,
    // otherwise 0. An SW that left the code alone would fail in each row.
    RefCase r =
        CaseBuilder(c.what, {"LD 2,40(0,11)", "SW 2," + std::to_string(secondOffset) + "(0,11)", "STD 2,64(0,11)"})
            .cc(c.cc == 0 ? 3 : 0)
            .expect(storage(64, bigEndian(c.result)))
            .expect(condition(c.cc));
    // The result field at 64 is eight bytes long, so the data must reach to 72. The resize has to
    // come before the copies, which write into existing bytes and do not grow the vector.
    r.data.resize(72, 0);
    const std::vector<uint8_t> a = bigEndian(c.first);
    const std::vector<uint8_t> b = bigEndian(c.second);
    std::copy(a.begin(), a.end(), r.data.begin() + 40);
    // The second operand covers secondOffset to secondOffset + 7. From 48 up it stays clear of the
    // first operand at 40 to 47, and up to 56 it stays clear of the result at 64. The two offsets
    // in use, 48 and 49, keep to this.
    std::copy(b.begin(), b.end(), r.data.begin() + static_cast<std::ptrdiff_t>(secondOffset));
    return r;
}

// qemu-s390x has no hexadecimal floating-point subtract.
TEST(FixedPointAddTest, SubtractUnnormalizedLongHexFloat) {
    // The fraction with the smaller characteristic moves right one hexadecimal digit for each step
    // of difference. For 2.0 minus 0.5 the fraction .8 becomes .08, and .20 - .08 = .18 gives
    // 4118000000000000, or 1.5. A carry moves the fraction back by a digit and raises the
    // characteristic: .F + .2 = 1.1 becomes .11 with 42. Leading zeros remain, so .11 - .10 stays
    // 4201000000000000. A normalizing subtract would fail that row and the one with
    // 4200012300000000.
    const SwCase table[] = {
        {"1.0 minus 2.0 is -1.0", 0x4110000000000000, 0x4120000000000000, 0xC110000000000000, 1},
        {"equal numbers leave a zero fraction with the first sign and characteristic", 0xC1123456789ABCDE,
         0xC1123456789ABCDE, 0xC100000000000000, 0},
        {"2.0 minus 0.5: the smaller characteristic shifts one digit", 0x4120000000000000, 0x4080000000000000,
         0x4118000000000000, 2},
        {"digits shifted out are lost", 0x4120000000000000, 0x408000000000000F, 0x4118000000000000, 2},
        {"the first operand's characteristic is the smaller", 0x4010000000000000, 0x4210000000000000,
         0xC20FF00000000000, 1},
        {"1.0 minus -1.0 adds the fractions", 0x4110000000000000, 0xC110000000000000, 0x4120000000000000, 2},
        {"-1.0 minus -3.0 is 2.0", 0xC110000000000000, 0xC130000000000000, 0x4120000000000000, 2},
        {"-3.0 minus 1.0 keeps the first sign", 0xC130000000000000, 0x4110000000000000, 0xC140000000000000, 1},
        {"a difference of 14 digits leaves the first operand", 0x4F10000000000000, 0x41FFFFFFFFFFFFFF,
         0x4F10000000000000, 2},
        {"a difference of 13 digits keeps one digit", 0x4E10000000000000, 0x41F0000000000000, 0x4E0FFFFFFFFFFFF1, 2},
        {"the result is not normalized", 0x4211000000000000, 0x4210000000000000, 0x4201000000000000, 2},
        {"a carry out of the fraction raises the characteristic", 0x41F0000000000000, 0xC120000000000000,
         0x4211000000000000, 2},
        {"a zero second operand leaves the first unnormalized", 0x4200012300000000, 0x0000000000000000,
         0x4200012300000000, 2},
    };
    std::vector<RefCase> cases;
    // The whole table runs with the second operand on a doubleword boundary relative to the data
    // area.
    for (const SwCase& c : table)
        cases.push_back(swCase(c, 48));
    // Moves the second operand to bytes 49 to 56, so SW must fetch it without relying on
    // alignment. The values are plain, 3.0 minus 1.0 giving 2.0, so that a failure points to the
    // address and not to the arithmetic.
    cases.push_back(swCase(
        {"SW of a doubleword at an odd address", 0x4130000000000000, 0x4110000000000000, 0x4120000000000000, 2}, 49));
    reference().checkOurs(cases);
}

TEST(FixedPointAddTest, TraceTexts) {
    // Pairs of instruction bytes and the expected trace text. 1A23 is AR 2,3 and 5A205000 is A
    // 2,0(0,5). The hex string must hold the full instruction of two, four or six bytes: ALY and
    // SLG both start with E3 and differ in the last byte, 5E against 0B. The trailing blanks
    // belong to the text and their number does not follow one rule, as AHI has two and SLR three,
    // so a new row needs the exact blanks of its instruction.
    expectTraceTexts(
        {{"1A23", "AR    "},      {"1B23", "SR    "},        {"5A205000", "A     "}, {"5B205000", "S     "},
         {"4A205000", "AH    "},  {"4B205000", "SH    "},    {"A72A0001", "AHI  "},  {"B9080023", "AGR   "},
         {"A72B0001", "AGHI  "},  {"1E23", "ALR   "},        {"1F23", "SLR   "},     {"5E205000", "AL    "},
         {"5F205000", "SL    "},  {"E3205000005E", "ALY  "}, {"B90A0023", "ALGR  "}, {"B90B0023", "SLGR  "},
         {"B9890023", "SLBGR  "}, {"E3205000000B", "SLG  "}, {"1823", "LR    "},     {"1223", "LTR   "},
         {"B9020023", "LTGR  "},  {"1323", "LCR   "},        {"1023", "LPR   "},     {"1123", "LNR   "},
         {"6F205000", "SW    "}});
}

} // namespace
} // namespace tavix::test
