// Shifts and rotate against qemu-s390x: amounts 0, 1, 31, 32 and 63, amounts
// taken from the low 6 bits of base plus displacement, arithmetic left shifts
// that lose significant bits (condition code 3), and the high words the
// 32-bit forms keep. SLA by 32 to 63 of a value whose numeric bits all equal
// the sign does not overflow here (qemu counts the zeros that entered and
// sets 3): a deliberate difference. The odd-register path of the double shifts
// and the unassigned X'EB..0C' end the process and run in child processes.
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

// High word for the registers that the 32-bit shifts work on. The tables give only the 32 bits of
// each register that take part; OR-ing this in on both sides checks that SRL, SLL, SRA, SLA and
// the double shifts keep bits 0-31.
constexpr uint64_t kHigh = 0x1234567800000000ull;
// Reason attached to each row of the single-shift table where our condition code differs from the
// reference.
const std::string kSlaWhy =
    "SLA by 32 to 63 overflows only when a numeric bit differs from the sign, not on the zeros that entered";

// Builds the value part of a case title, without leading zeros: 1 becomes X'1'. Sixteen digits,
// the X, two quotes and the final null take 20 characters, so 24 are enough for every 64-bit
// value.
std::string hex(uint64_t value) {
    char text[24];
    std::snprintf(text, sizeof text, "X'%llX'", static_cast<unsigned long long>(value));
    return text;
}

// One single 32-bit shift of register 2 (high word kHigh) by `amount`.
struct SingleCase {
    const char* op;
    uint32_t value;
    // Kept as text because it is pasted into the assembler source; amounts above 63, such as 65,
    // go through unreduced so that the instruction has to take the low 6 bits itself.
    const char* amount; // second operand as written
    uint32_t result;
    int cc; // -1: unchanged (the case starts with condition code 3)
    bool deviates = false; // the reference sets condition code 3
};

TEST(ShiftTest, SingleShifts) {
    TAVIX_REQUIRE_REFERENCE();
    // SLA holds the sign bit and moves the 31 numeric bits, with condition code 3 when a bit that
    // leaves differs from the sign. F8000001 by 4 loses four ones and stays a plain negative
    // result (1); F0000001 by 4 loses 1110 and overflows (3), although both end as 80000010. Right
    // shifts by 31 or more leave only sign bits, so SRA of 80000000 by 32 is FFFFFFFF.
    const SingleCase table[] = {
        {"SRL", 0x80000000, "0", 0x80000000, -1},
        {"SRL", 0x80000000, "1", 0x40000000, -1},
        {"SRL", 0x80000000, "31", 0x00000001, -1},
        {"SRL", 0xFFFFFFFF, "32", 0, -1},
        {"SRL", 0xFFFFFFFF, "63", 0, -1},
        {"SLL", 0x00000001, "0", 0x00000001, -1},
        {"SLL", 0x80000001, "1", 0x00000002, -1},
        {"SLL", 0x00000001, "31", 0x80000000, -1},
        {"SLL", 0xFFFFFFFF, "32", 0, -1},
        {"SLL", 0xFFFFFFFF, "63", 0, -1},
        {"SLL", 0x00000001, "65", 0x00000002, -1},
        {"SRA", 0xFFFFFFF8, "1", 0xFFFFFFFC, 1},
        {"SRA", 0x80000000, "0", 0x80000000, 1},
        {"SRA", 0x80000000, "31", 0xFFFFFFFF, 1},
        {"SRA", 0x80000000, "32", 0xFFFFFFFF, 1},
        {"SRA", 0x87654321, "40", 0xFFFFFFFF, 1},
        {"SRA", 0x7FFFFFFF, "31", 0, 0},
        {"SRA", 0x7FFFFFFF, "63", 0, 0},
        {"SRA", 0x7FFFFFFF, "30", 1, 2},
        {"SRA", 0, "1", 0, 0},
        {"SLA", 0x40000000, "1", 0x00000000, 3},
        {"SLA", 0x80000001, "1", 0x80000002, 3},
        {"SLA", 0xC0000000, "1", 0x80000000, 1},
        {"SLA", 0xFFFFFFFF, "31", 0x80000000, 1},
        {"SLA", 0xFFFFFFFF, "32", 0x80000000, 1, true},
        {"SLA", 0xFFFFFFFF, "63", 0x80000000, 1, true},
        {"SLA", 0x80000000, "40", 0x80000000, 3},
        {"SLA", 0xFFFFFFFE, "31", 0x80000000, 3},
        {"SLA", 0x00000001, "30", 0x40000000, 2},
        {"SLA", 0x00000001, "31", 0x00000000, 3},
        {"SLA", 0x00000000, "63", 0x00000000, 0},
        {"SLA", 0x00000003, "0", 0x00000003, 2},
        {"SLA", 0x12345678, "4", 0x23456780, 3},
        {"SLA", 0x01234567, "4", 0x12345670, 2},
        {"SLA", 0xF8000001, "4", 0x80000010, 1},
        {"SLA", 0xF0000001, "4", 0x80000010, 3},
        {"SLA", 0x80000000, "1", 0x80000000, 3},
    };
    std::vector<RefCase> cases;
    for (const SingleCase& t : table) {
        CaseBuilder c(std::string(t.op) + " of " + hex(t.value) + " by " + t.amount,
                      {std::string(t.op) + " 2," + t.amount});
        // Starting from condition code 3 gives the rows marked -1 a definite value to keep: after
        // SRL or SLL the code must still be 3.
        c.reg(2, kHigh | t.value).cc(3).expect(gpr(2, kHigh | t.result));
        // A deviating row states our condition code as a named difference instead of an
        // expectation for both machines. The shifted value above is still expected of both.
        if (t.deviates)
            c.differs(condition(t.cc), kSlaWhy);
        else
            c.expect(condition(t.cc < 0 ? 3 : t.cc));
        cases.push_back(c);
    }
    // The amount is the low 6 bits of base plus displacement, in each mode.
    cases.push_back(CaseBuilder("SLL amount from a base register: 0x100000041 gives 1", {"SLL 2,62(5)"})
                        .reg(2, 3)
                        .reg(5, 0x100000003)
                        .expect(gpr(2, 6)));
    // 0xFFFFFF03 + 62 ends in X'41' whether or not the sum is cut to 24 bits, and the low 6 bits
    // of that are 1: X'80' becomes X'40'.
    cases.push_back(CaseBuilder("SRL amount from base and displacement: 62+3 gives 1 in 24-bit mode",
                                {"SRL 2,62(5)"}, Amode::A24)
                        .reg(2, 0x80)
                        .reg(5, 0xFFFFFF03)
                        .expect(gpr(2, 0x40)));
    // X'E1' has the low 6 bits 100001, which is 33. That is past the 32 bits of the value, so the
    // sign fills the whole result.
    cases.push_back(CaseBuilder("SRA amount 33 from 0x7FFFFFE1 in 31-bit mode", {"SRA 2,0(5)"}, Amode::A31)
                        .reg(2, 0x80000000)
                        .reg(5, 0x7FFFFFE1)
                        .expect(gpr(2, 0xFFFFFFFF))
                        .expect(condition(1)));
    // With an amount of 0 the value stays, but SLA still sets the condition code: 3 beforehand, 2
    // afterwards for a positive number.
    cases.push_back(CaseBuilder("SLA amount 64 from the displacement is 0", {"SLA 2,64"})
                        .reg(2, 0x40000000)
                        .cc(3)
                        .expect(gpr(2, 0x40000000))
                        .expect(condition(2)));
    // 4095 is all ones in its 12 bits, so 63 remains. The single 1 bit leaves a positive value,
    // which gives 0 with overflow.
    cases.push_back(CaseBuilder("SLA amount 4095 from the displacement is 63", {"SLA 2,4095"})
                        .reg(2, 0x00000001)
                        .expect(gpr(2, 0))
                        .expect(condition(3)));
    reference().check(cases);
}

// One double shift of the pair 2, 3 (high words kHigh) by `amount`.
struct DoubleCase {
    const char* op;
    // The pair as one 64-bit number, the upper 32 bits for register 2 and the lower 32 for
    // register 3; the result is written the same way.
    uint64_t value;
    const char* amount;
    uint64_t result;
    int cc; // -1: unchanged (3)
};

TEST(ShiftTest, DoubleShifts) {
    TAVIX_REQUIRE_REFERENCE();
    // The pair has 63 numeric bits, as many as the largest amount can shift out, so no row needs
    // the deviation that SLA has. FFFFFFFF80000000 by 32 loses 32 ones and keeps condition code 1;
    // FFFFFFFF00000000 by 32 loses 31 ones and a zero and gives 3, with the same result
    // 8000000000000000.
    const DoubleCase table[] = {
        {"SRDL", 0x8000000000000000, "1", 0x4000000000000000, -1},
        {"SRDL", 0x8000000000000001, "0", 0x8000000000000001, -1},
        {"SRDL", 0xFFFFFFFF00000000, "32", 0x00000000FFFFFFFF, -1},
        {"SRDL", 0x8000000000000000, "63", 1, -1},
        {"SRDL", 0xFFFFFFFFFFFFFFFF, "31", 0x00000001FFFFFFFF, -1},
        {"SLDL", 0x0000000012345678, "32", 0x1234567800000000, -1},
        {"SLDL", 0x0000000000000001, "63", 0x8000000000000000, -1},
        {"SLDL", 0x8000000180000001, "1", 0x0000000300000002, -1},
        {"SLDL", 0x0123456789ABCDEF, "0", 0x0123456789ABCDEF, -1},
        {"SRDA", 0xFFFFFFFFFFFFFFFE, "1", 0xFFFFFFFFFFFFFFFF, 1},
        {"SRDA", 0x8000000000000000, "63", 0xFFFFFFFFFFFFFFFF, 1},
        {"SRDA", 0x7FFFFFFFFFFFFFFF, "63", 0, 0},
        {"SRDA", 0x7FFFFFFFFFFFFFFF, "62", 1, 2},
        {"SRDA", 0x8000000000000000, "32", 0xFFFFFFFF80000000, 1},
        {"SRDA", 0x0000000100000000, "0", 0x0000000100000000, 2},
        {"SLDA", 0x4000000000000000, "1", 0, 3},
        {"SLDA", 0x8000000000000001, "1", 0x8000000000000002, 3},
        {"SLDA", 0xC000000000000000, "1", 0x8000000000000000, 1},
        {"SLDA", 0xFFFFFFFFFFFFFFFF, "63", 0x8000000000000000, 1},
        {"SLDA", 0xFFFFFFFFFFFFFFFE, "63", 0x8000000000000000, 3},
        {"SLDA", 0x0000000000000001, "62", 0x4000000000000000, 2},
        {"SLDA", 0x0000000000000001, "63", 0, 3},
        {"SLDA", 0x00000000FFFFFFFF, "31", 0x7FFFFFFF80000000, 2},
        {"SLDA", 0x00000000FFFFFFFF, "32", 0x7FFFFFFF00000000, 3},
        {"SLDA", 0xFFFFFFFF80000000, "32", 0x8000000000000000, 1},
        {"SLDA", 0xFFFFFFFF00000000, "32", 0x8000000000000000, 3},
        {"SLDA", 0, "40", 0, 0},
        {"SLDA", 0x0000000000000005, "0", 0x0000000000000005, 2},
    };
    std::vector<RefCase> cases;
    for (const DoubleCase& t : table) {
        CaseBuilder c(std::string(t.op) + " of " + hex(t.value) + " by " + t.amount,
                      {std::string(t.op) + " 2," + t.amount});
        // Splits the 64-bit row over the pair. For SRDL of FFFFFFFF00000000 by 32 the halves
        // FFFFFFFF and 0 go in, and 0 and FFFFFFFF must come out, each beneath an unchanged kHigh.
        c.reg(2, kHigh | (t.value >> 32))
            .reg(3, kHigh | (t.value & 0xFFFFFFFF))
            .cc(3)
            .expect(gpr(2, kHigh | (t.result >> 32)))
            .expect(gpr(3, kHigh | (t.result & 0xFFFFFFFF)))
            .expect(condition(t.cc < 0 ? 3 : t.cc));
        cases.push_back(c);
    }
    // The last even-odd pair. 123456789ABCDEF0 shifted right by 4 is 0123456789ABCDEF, so the low
    // digit of register 14 has to cross into register 15.
    cases.push_back(CaseBuilder("SRDL on the pair 14, 15", {"SRDL 14,4"})
                        .reg(14, 0x12345678)
                        .reg(15, 0x9ABCDEF0)
                        .expect(gpr(14, 0x01234567))
                        .expect(gpr(15, 0x89ABCDEF)));
    // 0xABC5 + 127 is 0xAC44, whose low 6 bits are 4, and 3 shifted left by 4 is 0x30.
    cases.push_back(CaseBuilder("SLDA amount from the low 6 bits of a base register", {"SLDA 4,127(6)"})
                        .reg(4, 0)
                        .reg(5, 3)
                        .reg(6, 0xABC5)
                        .expect(gpr(4, 0))
                        .expect(gpr(5, 0x30))
                        .expect(condition(2)));
    reference().check(cases);
}

// These forms read the third operand register and write the first, so the source must survive
// unless both are the same register. SRAG judges the sign over 64 bits: 0x4000000000000000 by 31
// is 0x80000000 and counts as positive (condition code 2). SRLG and RLLG leave the condition code.
// The signed long displacement -1 has its low 6 bits all ones, an amount of 63.
TEST(ShiftTest, SixtyFourBitShiftsAndRotate) {
    TAVIX_REQUIRE_REFERENCE();
    // tavixa has no RLLG mnemonic: the instruction is written as constants
    // (X'EB', R1 R3, B2 D2, DH, X'1C').
    const std::vector<RefCase> cases = {
        CaseBuilder("SRAG by 2 of -8", {"SRAG 2,3,2"})
            .reg(3, 0xFFFFFFFFFFFFFFF8)
            .expect(gpr(2, 0xFFFFFFFFFFFFFFFE))
            .expect(condition(1)),
        CaseBuilder("SRAG by 63 of a positive value", {"SRAG 2,3,63"})
            .reg(3, 0x7FFFFFFFFFFFFFFF)
            .cc(3)
            .expect(gpr(2, 0))
            .expect(gpr(3, 0x7FFFFFFFFFFFFFFF))
            .expect(condition(0)),
        CaseBuilder("SRAG by 63 of the most negative value", {"SRAG 2,3,63"})
            .reg(3, 0x8000000000000000)
            .expect(gpr(2, 0xFFFFFFFFFFFFFFFF))
            .expect(condition(1)),
        CaseBuilder("SRAG by 0 copies and sets the condition code", {"SRAG 2,3,0"})
            .reg(3, 0x0000000100000000)
            .expect(gpr(2, 0x0000000100000000))
            .expect(condition(2)),
        CaseBuilder("SRAG by 32 in place", {"SRAG 4,4,32"})
            .reg(4, 0x8765432112345678)
            .expect(gpr(4, 0xFFFFFFFF87654321))
            .expect(condition(1)),
        CaseBuilder("SRAG by 31, amount from base plus displacement", {"SRAG 2,3,31(5)"})
            .reg(3, 0x4000000000000000)
            .reg(5, 0x4000)
            .expect(gpr(2, 0x80000000))
            .expect(condition(2)),
        CaseBuilder("SRLG by 63 of X'8000000000000000' keeps the condition code", {"SRLG 2,3,63"})
            .reg(3, 0x8000000000000000)
            .cc(1)
            .expect(gpr(2, 1))
            .expect(condition(1)),
        CaseBuilder("SRLG by 1", {"SRLG 2,3,1"}).reg(3, 0xFFFFFFFFFFFFFFFF).expect(gpr(2, 0x7FFFFFFFFFFFFFFF)),
        CaseBuilder("SRLG by 32 in place", {"SRLG 6,6,32"})
            .reg(6, 0x1234567887654321)
            .expect(gpr(6, 0x12345678)),
        CaseBuilder("SRLG by 0 copies", {"SRLG 2,3,0"}).reg(3, 0x8000000000000001).expect(gpr(2, 0x8000000000000001)),
        CaseBuilder("SRLG with a negative long displacement: -1 gives 63", {"SRLG 2,3,-1"})
            .reg(3, 0xFFFFFFFFFFFFFFFF)
            .expect(gpr(2, 1)),
        CaseBuilder("RLLG by 1", {Line("DC X'EB230001001C'", "rllg 2,3,1")})
            .reg(3, 0x8000000000000001)
            .cc(2)
            .expect(gpr(2, 3))
            .expect(condition(2)),
        CaseBuilder("RLLG by 0 copies", {Line("DC X'EB230000001C'", "rllg 2,3,0")})
            .reg(3, 0x0123456789ABCDEF)
            .expect(gpr(2, 0x0123456789ABCDEF)),
        CaseBuilder("RLLG by 32 swaps the words", {Line("DC X'EB230020001C'", "rllg 2,3,32")})
            .reg(3, 0x0123456789ABCDEF)
            .expect(gpr(2, 0x89ABCDEF01234567)),
        CaseBuilder("RLLG by 63", {Line("DC X'EB23003F001C'", "rllg 2,3,63")})
            .reg(3, 0x0000000000000003)
            .expect(gpr(2, 0x8000000000000001)),
        CaseBuilder("RLLG in place, amount 4 from base 0x1000 plus 0x44",
                    {Line("DC X'EB445044001C'", "rllg 4,4,0x44(5)")})
            .reg(4, 0xF000000000000000)
            .reg(5, 0x1000)
            .expect(gpr(4, 0x000000000000000F)),
    };
    // In X'EB445044001C' the fields are registers 4 and 4, base 5 and displacement 044. 0x1000 +
    // 0x44 has 4 in its low 6 bits, so the leading digit F of the value rotates round to the
    // bottom.
    reference().check(cases);
}

struct FatalCase {
    const char* what;
    const char* hex;
    const char* message; // null: the instruction runs
};

TEST(ShiftTest, OddRegisterOfADoubleShiftEndsTheRun) {
    // Used in the table and again in the check below, which compares pointers to choose the ABEND
    // code; the odd-register rows must therefore use this name and not a copy of the text.
    constexpr const char* kOdd = "SPECIFICATION EXCEPTION: ODD REGISTER";
    // SLDA 5,0 shows that the register check does not depend on the amount: a shift by 0 still
    // ends the run. SLDA with an even register and the single shift SRL 3,1 are the counterparts
    // that must complete.
    const FatalCase cases[] = {
        {"SRDL 3,1", "8C300001", kOdd},
        {"SLDL 1,1", "8D100001", kOdd},
        {"SRDA 15,1", "8EF00001", kOdd},
        {"SLDA 5,0", "8F500000", kOdd},
        {"SLDA 14,1 runs", "8FE00001", nullptr},
        {"SRL 3,1 (single shift) runs", "88300001", nullptr},
        // X'EB..0C' is not an instruction of this machine.
        {"EB..0C", "EB230001000C", "OPERATION EXCEPTION: OPCODE X'EB' NOT SUPPORTED"},
    };
    for (const FatalCase& c : cases) {
        SCOPED_TRACE(c.what);
        // No registers are given, since the outcome of each row depends on the instruction bytes
        // alone.
        const ChildResult child = runPlacedInChild({.hex = c.hex}, printRan);
        if (c.message == nullptr) {
            EXPECT_EQ(child.status, 0) << child.output;
            EXPECT_NE(child.output.find("RAN"), std::string::npos) << child.output;
        } else {
            // The one message that is not the odd-register text belongs to the unassigned opcode,
            // which ends with the operation exception S0C1.
            EXPECT_TRUE(endedByProgramCheck(child.status, child.output, c.message == kOdd ? "S0C6" : "S0C1", c.message));
            // Text that is printed only after the instruction completes must be missing when the
            // run was ended.
            EXPECT_EQ(child.output.find("RAN"), std::string::npos) << child.output;
        }
    }
}

} // namespace
} // namespace tavix::test
