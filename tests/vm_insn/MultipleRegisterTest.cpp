// Multiple-register loads and stores and the characters-under-mask
// instructions against qemu-s390x: register ranges that wrap from 15 to 0,
// high-word forms, every ICM mask, STCM masks 0, 1, 5, 9 and 15 and the
// condition codes of ICM and CLM. Expected values are worked out by hand
// from the shared data area:
//   0: 80000001   4: FFFFFFFF   8: 01 02 03 04 05 06 07 08
//  16: 8000 7FFF  20: FF 7F 12 34  24: 00000000  28: 7FFFFFFF  32: 00000001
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

// High word for registers whose low word alone should change. LM 2,2,28(11) starts from this value
// and must end as kHigh | 0x7FFFFFFF.
constexpr uint64_t kHigh = 0x1234567800000000ull;

// The low word of register n when the harness sets it (defaultRegister).
uint32_t defaultLow(int n) {
    // The cast drops bits 0-31, which STM does not store, so the result can serve directly as the
    // expected word.
    return static_cast<uint32_t>(defaultRegister(n));
}

std::vector<uint8_t> wordBytes(uint32_t w) {
    // Most significant byte first, the order in which the machine keeps a word in storage:
    // 0x80000001 becomes 80 00 00 01.
    return {static_cast<uint8_t>(w >> 24), static_cast<uint8_t>(w >> 16), static_cast<uint8_t>(w >> 8),
            static_cast<uint8_t>(w)};
}

// The case with `bytes` placed into its data area at `offset`.
RefCase withData(RefCase c, size_t offset, const std::vector<uint8_t>& bytes) {
    // The data area grows when the bytes would run past its end and is never shortened; added
    // bytes that are not overwritten are zero. Without this step the copy could write beyond the
    // vector. The case arrives by value, so the change affects just the returned copy.
    if (c.data.size() < offset + bytes.size()) c.data.resize(offset + bytes.size());
    std::copy(bytes.begin(), bytes.end(), c.data.begin() + static_cast<std::ptrdiff_t>(offset));
    return c;
}

TEST(MultipleRegisterTest, LoadAndStoreMultiple) {
    TAVIX_REQUIRE_REFERENCE();
    std::vector<uint8_t> stm1412;
    // Follows the order in which STM 14,12 walks the registers, wrapping from 15 to 0. The list
    // ends at register 9, which lands at offset 48. Registers 10 and 11, at offsets 52 and 56,
    // stay unchecked; 11 is the base of the data area and so holds an address, not a default
    // value. Register 12 is checked on its own at 4 + 14 * 4 = 60.
    for (int n : {14, 15, 0, 1, 2, 3, 4, 5, 6, 7, 8, 9}) {
        const auto w = wordBytes(defaultLow(n));
        stm1412.insert(stm1412.end(), w.begin(), w.end());
    }
    // In a 32-bit load the nth register of the range takes the word at start + 4 * n, so LM 0,9
    // puts offset 16, 80007FFF, into register 4. The 0xA5A5A5A5 halves are the harness defaults,
    // which LM must keep. LMH does the reverse: in the 15,0 case the low words FFFFFFFF and
    // 00000000 are what the registers held before. Store cases often include a byte or word beside
    // the operand, as in STM 3,3,1(11), where 80 before and FF after must survive.
    const std::vector<RefCase> cases = {
        CaseBuilder("LM 14,1 wraps from 15 to 0 and keeps the high words", {"LM 14,1,0(11)"})
            .cc(2)
            .expect(gpr(14, 0xA5A5A5A580000001))
            .expect(gpr(15, 0xA5A5A5A5FFFFFFFF))
            .expect(gpr(0, 0xA5A5A5A501020304))
            .expect(gpr(1, 0xA5A5A5A505060708))
            .expect(gpr(2, defaultRegister(2)))
            .expect(condition(2)),
        CaseBuilder("LM with R1 = R3 loads one register", {"LM 2,2,28(11)"})
            .reg(2, kHigh)
            .expect(gpr(2, kHigh | 0x7FFFFFFF))
            .expect(gpr(3, defaultRegister(3))),
        CaseBuilder("LM 0,9 loads ten words", {"LM 0,9,0(11)"})
            .expect(gpr(0, 0xA5A5A5A580000001))
            .expect(gpr(4, 0xA5A5A5A580007FFF))
            .expect(gpr(5, 0xA5A5A5A5FF7F1234))
            .expect(gpr(8, 0xA5A5A5A500000001))
            .expect(gpr(9, 0xA5A5A5A500000000)),
        CaseBuilder("LMG with a negative displacement", {"LAY 4,8(0,11)", "LMG 2,3,-8(4)"})
            .expect(gpr(2, 0x80000001FFFFFFFF))
            .expect(gpr(3, 0x0102030405060708)),
        CaseBuilder("STM 14,12 stores 15 registers from R14 on", {"STM 14,12,4(11)"})
            .expect(storage(0, {0x80, 0x00, 0x00, 0x01}))
            .expect(storage(4, stm1412))
            .expect(storage(60, wordBytes(defaultLow(12)))),
        CaseBuilder("STM 14,1 stores R14, R15, R0, R1", {"STM 14,1,8(11)"})
            .reg(14, kHigh | 0xE1E2E3E4)
            .reg(15, 0xF1F2F3F4)
            .reg(0, 0x01020304)
            .reg(1, 0x11121314)
            .expect(storage(8, {0xE1, 0xE2, 0xE3, 0xE4, 0xF1, 0xF2, 0xF3, 0xF4, 0x01, 0x02, 0x03, 0x04, 0x11, 0x12,
                                0x13, 0x14}))
            .expect(storage(24, {0, 0, 0, 0})),
        CaseBuilder("STM with R1 = R3 stores one word", {"STM 3,3,1(11)"})
            .reg(3, kHigh | 0xAABBCCDD)
            .expect(storage(0, {0x80, 0xAA, 0xBB, 0xCC, 0xDD, 0xFF})),
        CaseBuilder("LMG 14,1 wraps and loads whole registers", {"LMG 14,1,0(11)"})
            .expect(gpr(14, 0x80000001FFFFFFFF))
            .expect(gpr(15, 0x0102030405060708))
            .expect(gpr(0, 0x80007FFFFF7F1234))
            .expect(gpr(1, 0x000000007FFFFFFF)),
        CaseBuilder("STMG 15,0 wraps", {"STMG 15,0,8(11)"})
            .reg(15, 0x0F1E2D3C4B5A6978)
            .reg(0, 0x8877665544332211)
            .expect(storage(8, {0x0F, 0x1E, 0x2D, 0x3C, 0x4B, 0x5A, 0x69, 0x78, 0x88, 0x77, 0x66, 0x55, 0x44, 0x33,
                                0x22, 0x11})),
        CaseBuilder("LMH loads only the high words", {"LMH 2,3,0(11)"})
            .reg(2, 0x1111111122222222)
            .reg(3, 0x3333333344444444)
            .expect(gpr(2, 0x8000000122222222))
            .expect(gpr(3, 0xFFFFFFFF44444444)),
        CaseBuilder("LMH 15,0 wraps", {"LMH 15,0,8(11)"})
            .expect(gpr(15, 0x01020304FFFFFFFF))
            .expect(gpr(0, 0x0506070800000000)),
        CaseBuilder("LM in 24-bit mode", {"LM 2,3,0(11)"}, Amode::A24)
            .expect(gpr(2, 0xA5A5A5A580000001))
            .expect(gpr(3, 0xA5A5A5A5FFFFFFFF)),
        CaseBuilder("STM in 31-bit mode", {"STM 2,2,24(11)"}, Amode::A31)
            .reg(2, 0x12345678)
            .expect(storage(24, {0x12, 0x34, 0x56, 0x78})),
    };
    reference().check(cases);
}

// qemu-s390x 7.2 has no LMD, and its STMH stores zeros (it shifts the
// register left before storing the low word): checked in our machine
// against hand-worked values.
TEST(MultipleRegisterTest, LoadMultipleDisjointAndStoreMultipleHigh) {
    // LMD takes the high words from the second operand and the low words from the fourth,
    // advancing through both at once. LMD 14,1,0(11),16(11) therefore joins offsets 4 and 20 in
    // register 15, giving 0xFFFFFFFFFF7F1234. In the STMH cases the bytes after the operand, 00 00
    // 00 01 and 01, must stay as they were.
    const std::vector<RefCase> cases = {
        CaseBuilder("STMH stores only the high words", {"STMH 2,3,24(11)"})
            .reg(2, 0x1111111122222222)
            .reg(3, 0x3333333344444444)
            .expect(storage(24, {0x11, 0x11, 0x11, 0x11, 0x33, 0x33, 0x33, 0x33, 0x00, 0x00, 0x00, 0x01})),
        CaseBuilder("STMH 15,0 wraps", {"STMH 15,0,0(11)"})
            .reg(15, 0xF1F2F3F400000000)
            .reg(0, 0x0A0B0C0DFFFFFFFF)
            .expect(storage(0, {0xF1, 0xF2, 0xF3, 0xF4, 0x0A, 0x0B, 0x0C, 0x0D, 0x01})),
        CaseBuilder("LMD with R1 = R3 joins two words", {"LMD 5,5,0(11),4(11)"})
            .expect(gpr(5, 0x80000001FFFFFFFF))
            .expect(gpr(6, defaultRegister(6))),
        CaseBuilder("LMD 14,1 wraps over both operands", {"LMD 14,1,0(11),16(11)"})
            .expect(gpr(14, 0x8000000180007FFF))
            .expect(gpr(15, 0xFFFFFFFFFF7F1234))
            .expect(gpr(0, 0x0102030400000000))
            .expect(gpr(1, 0x050607087FFFFFFF)),
        CaseBuilder("LMD with overlapping operands in 31-bit mode", {"LMD 2,3,4(11),0(11)"}, Amode::A31)
            .expect(gpr(2, 0xFFFFFFFF80000001))
            .expect(gpr(3, 0x01020304FFFFFFFF)),
    };
    // Compares our machine with the expected values alone, which is why this test does not ask for
    // the reference first.
    reference().checkOurs(cases);
}

// One ICM, ICMY or ICMH of register 2 (0x1122334455667788) with the mask and
// offset given, starting from condition code 3.
struct InsertCase {
    const char* op;
    // Four bits, leftmost first, one for each byte of the word. Selected bytes are filled from
    // consecutive storage bytes, so the operand is as long as the number of one bits. Mask 5 at
    // offset 8 puts 01 into the second byte and 02 into the fourth, turning 55667788 into
    // 55017702.
    int mask;
    int offset;
    // The whole 64-bit register, so that a change in the half the instruction should not touch
    // also fails.
    uint64_t result;
    // 0 when the inserted bytes are all zero or the mask is 0, 1 when the first inserted bit is
    // one, 2 when that bit is zero but some other is not. Mask 7 at offset 0 inserts 80 00 00 and
    // gives 1; at offset 8 it inserts 01 02 03 and gives 2.
    int cc;
};

TEST(MultipleRegisterTest, InsertCharactersUnderMask) {
    TAVIX_REQUIRE_REFERENCE();
    const InsertCase table[] = {
        {"ICM", 0, 0, 0x1122334455667788, 0},   {"ICM", 1, 0, 0x1122334455667780, 1},
        {"ICM", 1, 35, 0x1122334455667701, 2},  {"ICM", 5, 8, 0x1122334455017702, 2},
        {"ICM", 15, 0, 0x1122334480000001, 1},  {"ICM", 15, 24, 0x1122334400000000, 0},
        {"ICM", 8, 0, 0x1122334480667788, 1},   {"ICM", 8, 24, 0x1122334400667788, 0},
        {"ICM", 8, 35, 0x1122334401667788, 2},  {"ICM", 3, 34, 0x1122334455660001, 2},
        {"ICM", 6, 20, 0x1122334455FF7F88, 1},  {"ICM", 9, 24, 0x1122334400667700, 0},
        {"ICM", 10, 28, 0x112233447F66FF88, 2}, {"ICMY", 0, 4, 0x1122334455667788, 0},
        {"ICMY", 5, 16, 0x1122334455807700, 1}, {"ICMY", 15, 28, 0x112233447FFFFFFF, 2},
        {"ICMH", 15, 0, 0x8000000155667788, 1}, {"ICMH", 9, 4, 0xFF2233FF55667788, 1},
        {"ICMH", 0, 0, 0x1122334455667788, 0},  {"ICMH", 1, 32, 0x1122330055667788, 0},
        {"ICMH", 6, 18, 0x117FFF4455667788, 2},  {"ICM", 7, 8, 0x1122334455010203, 2},
        {"ICM", 7, 0, 0x1122334455800000, 1},   {"ICM", 7, 24, 0x1122334455000000, 0},
        {"ICM", 2, 20, 0x112233445566FF88, 1},  {"ICM", 4, 21, 0x11223344557F7788, 2},
        {"ICM", 12, 16, 0x1122334480007788, 1}, {"ICM", 14, 9, 0x1122334402030488, 2},
        {"ICM", 11, 20, 0x11223344FF667F12, 1}, {"ICM", 13, 28, 0x112233447FFF77FF, 2},
        {"ICMY", 7, 1, 0x1122334455000001, 2},  {"ICMH", 7, 8, 0x1101020355667788, 2},
    };
    std::vector<RefCase> cases;
    for (const InsertCase& t : table) {
        // The text is both the case name and the source line to assemble, for example ICM
        // 2,5,8(11), so a failure names the exact instruction.
        const std::string text =
            std::string(t.op) + " 2," + std::to_string(t.mask) + "," + std::to_string(t.offset) + "(11)";
        // These instructions set 0, 1 or 2, so the starting code 3 can only remain if the
        // condition code was not set at all. That matters most with mask 0, where the register
        // does not change either.
        cases.push_back(CaseBuilder(text, {text})
                            .reg(2, 0x1122334455667788)
                            .cc(3)
                            .expect(gpr(2, t.result))
                            .expect(condition(t.cc)));
    }
    // The displacement is taken from offset 10, so -2 reaches offset 8. Mask 5 then spreads 01 and
    // 02 over a zero register, which gives 0x00010002.
    cases.push_back(CaseBuilder("ICMY with a negative displacement", {"LAY 4,10(0,11)", "ICMY 2,5,-2(4)"})
                        .reg(2, 0)
                        .expect(gpr(2, 0x00010002))
                        .expect(condition(2)));
    cases.push_back(CaseBuilder("ICM in 24-bit mode", {"ICM 2,15,28(11)"}, Amode::A24)
                        .reg(2, kHigh)
                        .expect(gpr(2, kHigh | 0x7FFFFFFF))
                        .expect(condition(2)));
    reference().check(cases);
}

TEST(MultipleRegisterTest, StoreCharactersUnderMask) {
    TAVIX_REQUIRE_REFERENCE();
    // The selected register bytes are stored side by side, without gaps for the ones left out:
    // mask 5 on AABBCCDD writes BB DD at offsets 24 and 25, and the zeros after them must remain.
    // The mask 15 case starts at offset 25, so DD replaces the 7F at 28 and the FF at 29 stays.
    // The seeded condition codes 1 and 2 are expected back, since STCM does not set one.
    const std::vector<RefCase> cases = {
        CaseBuilder("STCM mask 0 stores nothing", {"STCM 2,0,24(11)"})
            .reg(2, 0xAABBCCDD)
            .cc(1)
            .expect(storage(24, {0, 0, 0, 0}))
            .expect(condition(1)),
        CaseBuilder("STCM mask 1 stores the rightmost byte", {"STCM 2,1,24(11)"})
            .reg(2, 0xAABBCCDD)
            .expect(storage(24, {0xDD, 0, 0, 0})),
        CaseBuilder("STCM mask 5", {"STCM 2,5,24(11)"}).reg(2, 0xAABBCCDD).expect(storage(24, {0xBB, 0xDD, 0, 0})),
        CaseBuilder("STCM mask 9", {"STCM 2,9,24(11)"}).reg(2, 0xAABBCCDD).expect(storage(24, {0xAA, 0xDD, 0, 0})),
        CaseBuilder("STCM mask 15 stores the low word only", {"STCM 2,15,25(11)"})
            .reg(2, 0x11223344AABBCCDD)
            .cc(2)
            .expect(storage(24, {0, 0xAA, 0xBB, 0xCC, 0xDD, 0xFF}))
            .expect(condition(2)),
        CaseBuilder("STCMH mask 6 stores high-word bytes", {"STCMH 2,6,24(11)"})
            .reg(2, 0x11223344AABBCCDD)
            .expect(storage(24, {0x22, 0x33, 0, 0})),
        CaseBuilder("STCMH mask 15", {"STCMH 2,15,24(11)"})
            .reg(2, 0x11223344AABBCCDD)
            .expect(storage(24, {0x11, 0x22, 0x33, 0x44})),
        CaseBuilder("STCMH mask 1 with a negative displacement", {"LAY 4,30(0,11)", "STCMH 2,1,-6(4)"})
            .reg(2, 0x11223344AABBCCDD)
            .expect(storage(24, {0x44, 0, 0, 0})),
    };
    reference().check(cases);
}

// One CLM or CLMY of register 2 against data offset 40 on:
//   40: C1 C3  42: C1 C1  44: C1 C2  46: 7F 80  48: 00 01 02 03
struct CompareCase {
    const char* op;
    // The low word of register 2; the loop sets the high word to ones.
    uint32_t value;
    int mask;
    int offset;
    // 0 for equal bytes or a zero mask, 1 when the register bytes are lower, 2 when they are
    // higher.
    int cc;
};

TEST(MultipleRegisterTest, CompareCharactersUnderMask) {
    TAVIX_REQUIRE_REFERENCE();
    const std::vector<uint8_t> bytes = {0xC1, 0xC3, 0xC1, 0xC1, 0xC1, 0xC2, 0x7F, 0x80, 0x00, 0x01, 0x02, 0x03};
    // Bytes compare as unsigned: 80 against 7F must give 2 and 7F against 80 must give 1, the
    // opposite of a signed comparison. Bytes that the mask skips must not count, so 0xFF01FF03
    // under mask 5 compares 01 03 with 00 01 and gives 2.
    const CompareCase table[] = {
        {"CLM", 0x0000C1C2, 3, 40, 1},  {"CLM", 0x0000C1C2, 3, 42, 2},  {"CLM", 0x0000C1C2, 3, 44, 0},
        {"CLM", 0x12345678, 0, 40, 0},  {"CLMY", 0x12345678, 0, 40, 0}, {"CLM", 0x00010203, 15, 48, 0},
        {"CLM", 0x00010204, 15, 48, 2}, {"CLM", 0x00000203, 15, 48, 1}, {"CLM", 0x80000000, 8, 46, 2},
        {"CLM", 0x7F000000, 8, 47, 1},  {"CLM", 0xFF01FF03, 5, 48, 2},  {"CLM", 0xFF00FF01, 5, 48, 0},
        {"CLM", 0x000000C1, 1, 44, 0},  {"CLM", 0xC10000C1, 9, 42, 0},  {"CLM", 0xC10000C1, 9, 40, 1},
        {"CLMY", 0x0000C1C2, 3, 40, 1}, {"CLMY", 0x0000C1C2, 3, 42, 2}, {"CLMY", 0xC1C2C3C4, 12, 44, 0},
        {"CLMY", 0x7F800000, 12, 46, 0},
    };
    std::vector<RefCase> cases;
    for (const CompareCase& t : table) {
        const std::string text =
            std::string(t.op) + " 2," + std::to_string(t.mask) + "," + std::to_string(t.offset) + "(11)";
        // The value is part of the name because the same instruction text recurs; CLM 2,15,48(11)
        // appears with three values. The ones in the high word must not affect the result, and the
        // starting code 3 is one that a comparison never sets.
        cases.push_back(withData(CaseBuilder(text + " of " + std::to_string(t.value), {text})
                                     .reg(2, 0xFFFFFFFF00000000 | t.value)
                                     .cc(3)
                                     .expect(condition(t.cc)),
                                 40, bytes));
    }
    reference().check(cases);
}

struct LimitCase {
    const char* what;
    const char* hex;
    uint64_t r12;
    // Base of LMD's fourth operand; the other rows do not use it and pass 0.
    uint64_t r13;
    const char* fault; // shown address of the refused access; null: allowed
};

// The whole operand of a multiple-register instruction is checked before any
// register or byte changes; the mask instructions touch only the bytes they
// select, except that ICM reads its first byte under a zero mask too.
TEST(MultipleRegisterTest, OperandsAreCheckedAgainstTheStorageLimit) {
    // The last usable byte is 0x3FFFFFFE. The multiple-register forms report the start of the
    // operand that does not fit: STM 0,3 needs 16 bytes, fits at 0x3FFFFFEF, and at 0x3FFFFFF8 is
    // refused with 1073741816. ICM and STCM report the byte that fails instead: ICM with mask 7 at
    // 0x3FFFFFFE reads one byte, then is refused at 1073741823. A wrapping range counts through
    // 15, so LM 14,1 also needs 16 bytes. In the LMD row the second operand lies well inside
    // storage, so the refusal must come from the fourth.
    const LimitCase cases[] = {
        {"STM 0,3 ending at the last byte", "9003C000", 0x3FFFFFEF, 0, nullptr},
        {"STM 0,3 crossing the end", "9003C000", 0x3FFFFFF8, 0, "1073741816"},
        {"LM 14,1 (wrapping) crossing the end", "98E1C000", 0x3FFFFFF4, 0, "1073741812"},
        {"LM 0,15 ending at the last byte", "980FC000", 0x3FFFFFBF, 0, nullptr},
        {"LMG 0,1 at a negative 64-bit address", "EB01C0000004", 0xFFFFFFFFFFFFFFF0, 0, "-16"},
        {"STMG 15,0 crossing the end", "EBF0C0000024", 0x3FFFFFF0, 0, "1073741808"},
        {"STMH 0,0 at the last word", "EB00C0000026", 0x3FFFFFFB, 0, nullptr},
        {"LMH 0,1 crossing the end", "EB01C0000096", 0x3FFFFFFB, 0, "1073741819"},
        {"LMD with its fourth operand crossing the end", "EF01C000D000", 0x100000, 0x3FFFFFFC, "1073741820"},
        {"ICM mask 0 reads the byte at the address", "BF00C000", 0x3FFFFFFF, 0, "1073741823"},
        {"ICM mask 7 ending at the last byte", "BF07C000", 0x3FFFFFFC, 0, nullptr},
        {"ICM mask 7 crossing the end", "BF07C000", 0x3FFFFFFE, 0, "1073741823"},
        {"ICM mask 13 beyond the end", "BF0DC000", 0x40000005, 0, "1073741829"},
        {"ICM mask 15 crossing the end by one byte", "BF0FC000", 0x3FFFFFFC, 0, "1073741823"},
        {"ICMH mask 15 ending at the last byte", "EB0FC0000080", 0x3FFFFFFB, 0, nullptr},
        {"STCM mask 0 touches nothing", "BE00C000", 0x3FFFFFFF, 0, nullptr},
        {"STCM mask 3 crossing the end", "BE03C000", 0x3FFFFFFE, 0, "1073741823"},
        {"CLM mask 0 touches nothing", "BD00C000", 0x3FFFFFFF, 0, nullptr},
    };
    for (const LimitCase& c : cases) {
        SCOPED_TRACE(c.what);
        // Registers 12 and 13 hold the operand addresses.
        const ChildResult child =
            runPlacedInChild({.hex = c.hex, .regs = {{12, c.r12}, {13, c.r13}}, .mode = AMODE_64}, printRan);
        // A null fault means that the child has to come back and show RAN; otherwise the access
        // has to be refused at the address given.
        expectReturnsOrRefused(child, c.fault, "RAN");
    }
}

} // namespace
} // namespace tavix::test
