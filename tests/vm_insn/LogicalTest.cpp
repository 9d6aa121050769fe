// AND, OR and exclusive OR on registers, storage, immediate bytes and halfword
// immediates, against qemu-s390x; operands at the end of the storage image
// and the trace texts in child runs. Expected values are worked out by hand.
//
// Deliberate: the halfword-immediate forms (NIHH ... OILL) set the condition
// code from the whole 64-bit register, not from the 16-bit field; where the
// two differ the case names the difference and our value.
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "InsnCases.h"
#include "support/PlacedRun.h"
#include "vm/DataArea.h"
#include "vm/Interpreter.h"
#include "vm/Logger.h"
#include "vm/VM.h"

using namespace tavix::vm;

namespace tavix::test {
namespace {

// Nonzero pattern in bits 0-31 with a zero low word, so that a case can OR its own low word into
// it. The 32-bit forms must hand this half back unchanged: XR 2,2 on kHigh | 0x87654321 has to end
// as exactly kHigh, whereas XGR 2,2 on kHigh | 5 has to end as 0.
constexpr uint64_t kHigh = 0x1234567800000000ull;
// Shared by the halfword-immediate cases in which the 16-bit result field is zero but other bits
// of the register are not; differs() takes it as the reason for our condition code.
const std::string kWholeRegisterWhy = "the condition code tests all 64 bits of the register, not the 16-bit field";

// Bits 0-31 of the harness default for register n, with the low word cleared. The OILH case on
// register 3 ORs the same low word into it for the start value and for the expected value, so the
// case also shows that an immediate of 0 changes nothing.
uint64_t highOf(int n) { return defaultRegister(n) & 0xFFFFFFFF00000000ull; }

// Data area: 0: 80000001, 4: FFFFFFFF, 8: 0102030405060708, 16: 8000 7FFF,
// 20: FF7F 1234, 24: 0, 28: 7FFFFFFF, 32: 00000001, 36 to 63: zeros.
TEST(LogicalTest, RegisterAndStorageOperands) {
    // Stands first in the tests that go on to call reference().check(), which need the reference
    // machine.
    TAVIX_REQUIRE_REFERENCE();
    // Register 11 is the base of the data area, and operands are read from it as big-endian bytes.
    // Offset 1 picks 00 00 01 FF across two words, so N with 0xFFFFFF0F leaves 0x10F. Where a case
    // seeds cc(), the seed differs from the expected code, so an instruction that left the
    // condition code alone would fail. The NGR case that leaves just bit 0 set catches a zero test
    // made on the low word alone.
    const std::vector<RefCase> cases = {
        CaseBuilder("XR of a register with itself clears the low word only", {"XR 2,2"})
            .reg(2, kHigh | 0x87654321)
            .expect(gpr(2, kHigh))
            .expect(condition(0)),
        CaseBuilder("XR", {"XR 2,3"})
            .reg(2, kHigh | 0xFF00FF00)
            .reg(3, 0xFFFFFFFF0F0F0F0F)
            .expect(gpr(2, kHigh | 0xF00FF00F))
            .expect(condition(1)),
        CaseBuilder("NR to zero keeps the high word", {"NR 2,3"})
            .reg(2, kHigh | 0xF0F0F0F0)
            .reg(3, 0xFFFFFFFF0F0F0F0F)
            .cc(1)
            .expect(gpr(2, kHigh))
            .expect(condition(0)),
        CaseBuilder("NR to a nonzero word", {"NR 2,3"})
            .reg(2, kHigh | 0x80000001)
            .reg(3, 0x80000000)
            .expect(gpr(2, kHigh | 0x80000000))
            .expect(condition(1)),
        CaseBuilder("OR", {"OR 2,3"})
            .reg(2, kHigh | 0x00000001)
            .reg(3, 0xFFFFFFFF80000000)
            .expect(gpr(2, kHigh | 0x80000001))
            .expect(condition(1)),
        CaseBuilder("OR of zeros in the low words", {"OR 2,3"})
            .reg(2, kHigh)
            .reg(3, 0xFFFFFFFF00000000)
            .cc(2)
            .expect(gpr(2, kHigh))
            .expect(condition(0)),
        CaseBuilder("N of the word at an odd address (000001FF)", {"N 2,1(0,11)"})
            .reg(2, kHigh | 0xFFFFFF0F)
            .expect(gpr(2, kHigh | 0x10F))
            .expect(condition(1)),
        CaseBuilder("N with a zero word", {"N 2,24(0,11)"})
            .reg(2, kHigh | 0xFFFFFFFF)
            .expect(gpr(2, kHigh))
            .expect(condition(0)),
        CaseBuilder("O of the word at an index and base", {"LA 3,4(0,0)", "O 2,24(3,11)"})
            .reg(2, kHigh | 0x80000000)
            .expect(gpr(2, kHigh | 0xFFFFFFFF))
            .expect(condition(1)),
        CaseBuilder("X of the same word gives zero", {"X 2,0(0,11)"})
            .reg(2, kHigh | 0x80000001)
            .expect(gpr(2, kHigh))
            .expect(condition(0)),
        CaseBuilder("X of the word at an address ending in 3 (01FFFFFF)", {"X 2,3(0,11)"})
            .reg(2, 0)
            .expect(gpr(2, 0x01FFFFFF))
            .expect(condition(1)),
        CaseBuilder("NGR of a register with itself leaves it unchanged", {"NGR 2,2"})
            .reg(2, kHigh)
            .expect(gpr(2, kHigh))
            .expect(condition(1)),
        CaseBuilder("NGR of a zero register with itself", {"NGR 2,2"}).reg(2, 0).cc(1).expect(condition(0)),
        CaseBuilder("NGR leaving only high bits sets condition code 1", {"NGR 2,3"})
            .reg(2, 0x80000000FFFFFFFF)
            .reg(3, 0xFFFFFFFF00000000)
            .expect(gpr(2, 0x8000000000000000))
            .expect(condition(1)),
        CaseBuilder("XGR of a register with itself clears all 64 bits", {"XGR 2,2"})
            .reg(2, kHigh | 5)
            .expect(gpr(2, 0))
            .expect(condition(0)),
        CaseBuilder("XGR", {"XGR 2,3"})
            .reg(2, 0xFFFFFFFF00000000)
            .reg(3, 0xFFFFFFFFFFFFFFFF)
            .expect(gpr(2, 0xFFFFFFFF))
            .expect(condition(1)),
        CaseBuilder("NG of the doubleword at an odd address", {"NG 2,9(0,11)"})
            .reg(2, 0xFFFFFFFFFFFFFFFF)
            .expect(gpr(2, 0x0203040506070880))
            .expect(condition(1)),
        CaseBuilder("NG with a negative displacement", {"LA 12,48(0,11)", "NG 2,-8(0,12)"})
            .reg(2, 0xFFFFFFFFFFFFFFFF)
            .expect(gpr(2, 0))
            .expect(condition(0)),
        CaseBuilder("XG of the same doubleword", {"XG 2,8(0,11)"})
            .reg(2, 0x0102030405060708)
            .expect(gpr(2, 0))
            .expect(condition(0)),
        CaseBuilder("XG flips the high word", {"XG 2,0(0,11)"})
            .reg(2, 0)
            .expect(gpr(2, 0x80000001FFFFFFFF))
            .expect(condition(1)),
    };
    reference().check(cases);
}

TEST(LogicalTest, StorageByteWithImmediate) {
    TAVIX_REQUIRE_REFERENCE();
    // Many expected byte lists run past the target byte, because its neighbours prove that a
    // single byte was written: after NI 5(11),X'F0' the bytes from offset 4 must be FF F0 FF. In
    // the case with both OI and OIY, OI turns 01 at offset 8 into F1; then register 12 points at
    // offset 16, so displacement -7 reaches offset 9 and OIY turns 02 into F2, while the 03 at
    // offset 10 stays.
    const std::vector<RefCase> cases = {
        CaseBuilder("NI with 0 stores a zero byte", {"NI 4(11),X'00'"})
            .cc(3)
            .expect(storage(4, {0x00, 0xFF}))
            .expect(condition(0)),
        CaseBuilder("NI with X'F0' (delivered as -16)", {"NI 5(11),X'F0'"})
            .expect(storage(4, {0xFF, 0xF0, 0xFF}))
            .expect(condition(1)),
        CaseBuilder("NI leaving zero of a nonzero byte", {"NI 0(11),X'7F'"})
            .expect(storage(0, {0x00, 0x00}))
            .expect(condition(0)),
        CaseBuilder("OI of X'80' into X'01'", {"OI 3(11),X'80'"}).expect(storage(3, {0x81})).expect(condition(1)),
        CaseBuilder("OI of 0 into 0", {"OI 24(11),X'00'"}).cc(1).expect(storage(24, {0x00})).expect(condition(0)),
        CaseBuilder("XI of a byte with itself", {"XI 20(11),X'FF'"})
            .expect(storage(20, {0x00, 0x7F}))
            .expect(condition(0)),
        CaseBuilder("XI flips bits", {"XI 21(11),X'FF'"}).expect(storage(21, {0x80})).expect(condition(1)),
        CaseBuilder("OIY with a negative displacement", {"LA 12,48(0,11)", "OIY -24(12),X'80'"})
            .expect(storage(24, {0x80, 0x00}))
            .expect(condition(1)),
        CaseBuilder("OIY of 0 into 0", {"OIY 40(11),X'00'"}).cc(2).expect(storage(40, {0x00})).expect(condition(0)),
        CaseBuilder("OI and OIY at the same address agree", {"OI 8(11),X'F0'", "LA 12,16(0,11)", "OIY -7(12),X'F0'"})
            .expect(storage(8, {0xF1, 0xF2, 0x03}))
            .expect(condition(1)),
        CaseBuilder("NI in 24-bit mode", {"NI 28(11),X'0F'"}, Amode::A24)
            .expect(storage(28, {0x0F, 0xFF}))
            .expect(condition(1)),
    };
    reference().check(cases);
}

TEST(LogicalTest, HalfwordImmediateIntoAField) {
    TAVIX_REQUIRE_REFERENCE();
    // The four 16-bit fields 1234, 5678, 9ABC and DEF0 all differ and none is zero, so a change in
    // the wrong field shows up. NILH with X'F00F', for example, must turn 9ABC into 900C and leave
    // the other three fields alone.
    const uint64_t v = 0x123456789ABCDEF0ull;
    // The condition code goes through expect() where a test of the field and a test of the whole
    // register agree, and through differs() where they do not. NILL with 0 on v leaves a zero
    // field in the nonzero register 0x123456789ABC0000, so our code is 1; on 0xFFFF nothing
    // remains and both rules give 0. Work out both codes before adding a case: a zero field in a
    // nonzero register belongs in differs().
    const std::vector<RefCase> cases = {
        CaseBuilder("NIHH with X'FFFF' leaves the register", {"NIHH 2,X'FFFF'"})
            .reg(2, v)
            .expect(gpr(2, v))
            .expect(condition(1)),
        CaseBuilder("NIHH changes bits 0-15 only", {"NIHH 2,X'0F0F'"})
            .reg(2, v)
            .expect(gpr(2, 0x020456789ABCDEF0))
            .expect(condition(1)),
        CaseBuilder("NILH changes bits 32-47 only", {"NILH 2,X'F00F'"})
            .reg(2, v)
            .expect(gpr(2, 0x12345678900CDEF0))
            .expect(condition(1)),
        CaseBuilder("NILL changes bits 48-63 only", {"NILL 2,X'00FF'"})
            .reg(2, v)
            .expect(gpr(2, 0x123456789ABC00F0))
            .expect(condition(1)),
        CaseBuilder("NILL with 0 on a register with only bits 48-63 set", {"NILL 2,X'0000'"})
            .reg(2, 0xFFFF)
            .expect(gpr(2, 0))
            .expect(condition(0)),
        CaseBuilder("NILL with 0 leaving other bits set", {"NILL 2,X'0000'"})
            .reg(2, v)
            .expect(gpr(2, 0x123456789ABC0000))
            .differs(condition(1), kWholeRegisterWhy),
        CaseBuilder("NIHH with 0 leaving other bits set", {"NIHH 2,X'0000'"})
            .reg(2, v)
            .expect(gpr(2, 0x000056789ABCDEF0))
            .differs(condition(1), kWholeRegisterWhy),
        CaseBuilder("NILH with 0 leaving other bits set", {"NILH 2,X'0000'"})
            .reg(2, v)
            .expect(gpr(2, 0x123456780000DEF0))
            .differs(condition(1), kWholeRegisterWhy),
        CaseBuilder("NILH with 0 on a register with only bits 32-47 set", {"NILH 2,X'0000'"})
            .reg(2, 0xFFFF0000)
            .cc(1)
            .expect(gpr(2, 0))
            .expect(condition(0)),
        CaseBuilder("OIHH", {"OIHH 2,X'8001'"}).reg(2, 0).expect(gpr(2, 0x8001000000000000)).expect(condition(1)),
        CaseBuilder("OIHL", {"OIHL 2,X'8001'"})
            .reg(2, 0x00000000FFFFFFFF)
            .expect(gpr(2, 0x00008001FFFFFFFF))
            .expect(condition(1)),
        CaseBuilder("OILH", {"OILH 2,X'8001'"}).reg(2, kHigh).expect(gpr(2, kHigh | 0x80010000)).expect(condition(1)),
        CaseBuilder("OILL", {"OILL 2,X'8001'"}).reg(2, kHigh).expect(gpr(2, kHigh | 0x8001)).expect(condition(1)),
        CaseBuilder("OILL with 0 on a zero register", {"OILL 2,X'0000'"})
            .reg(2, 0)
            .cc(1)
            .expect(gpr(2, 0))
            .expect(condition(0)),
        CaseBuilder("OILL with 0 on a nonzero register", {"OILL 2,X'0000'"})
            .reg(2, kHigh)
            .expect(gpr(2, kHigh))
            .differs(condition(1), kWholeRegisterWhy),
        CaseBuilder("OIHH with 0 on a register with only low bits", {"OIHH 2,X'0000'"})
            .reg(2, 1)
            .expect(gpr(2, 1))
            .differs(condition(1), kWholeRegisterWhy),
        CaseBuilder("OIHL with 0 on a zero register", {"OIHL 2,X'0000'"})
            .reg(2, 0)
            .expect(gpr(2, 0))
            .expect(condition(0)),
        CaseBuilder("OILH with 0 on a register with bits 32-47 set", {"OILH 3,X'0000'"})
            .reg(3, highOf(3) | 0xFFFF0000)
            .expect(gpr(3, highOf(3) | 0xFFFF0000))
            .expect(condition(1)),
    };
    reference().check(cases);
}

// One instruction given as raw bytes, the base address it runs with, and whether its storage
// access must succeed or be refused.
struct EndOfImageCase {
    const char* what;
    const char* hex; // the instruction; its operand is based on register 1
    // Goes into register 1 before the run; the instruction still adds its own displacement. In
    // EB010FFFFF56 the low part FFF and the high part FF make -1, so base 0 gives operand address
    // -1.
    uint64_t address;
    // Signed decimal text of the operand's start, not of the first byte that does not fit: NG at
    // 0x3FFFFFF8 must show 1073741816, although just its eighth byte, at 0x3FFFFFFF, lies outside.
    const char* fault; // shown address of the refused access; null: allowed
};

TEST(LogicalTest, StorageOperandsAtTheEndOfTheImage) {
    // The last usable byte is 0x3FFFFFFE, one short of what a full 1 GiB would give. An eight-byte
    // operand therefore fits at 0x3FFFFFF7, where it covers up to 0x3FFFFFFE, and no longer fits
    // one byte higher. If the storage limit changes, the addresses and the fault texts have to
    // move together.
    const EndOfImageCase cases[] = {
        {"OI at the last byte", "96011000", 0x3FFFFFFE, nullptr},
        {"OI one byte beyond", "96011000", 0x3FFFFFFF, "1073741823"},
        {"NG ending at the last byte", "E32010000080", 0x3FFFFFF7, nullptr},
        {"NG crossing the end", "E32010000080", 0x3FFFFFF8, "1073741816"},
        {"OIY one byte below address 0", "EB010FFFFF56", 0, "-1"},
    };
    for (const EndOfImageCase& c : cases) {
        SCOPED_TRACE(c.what);
        // A refused access ends the process that runs the machine, so each case gets a child of
        // its own and the loop can go on to the next one. Mode 64 keeps the address in register 1
        // from being cut to 24 or 31 bits.
        const ChildResult child =
            runPlacedInChild({.hex = c.hex, .regs = {{1, c.address}}, .mode = AMODE_64}, printPc);
        if (c.fault == nullptr) {
            EXPECT_EQ(child.status, 0) << child.output;
            // The text is a prefix on purpose of length: code is placed at 0x200000, so the
            // program counter afterwards is 200004 for the four-byte OI and 200006 for the
            // six-byte NG. Matching PC=20000 accepts both.
            EXPECT_NE(child.output.find("PC=20000"), std::string::npos) << child.output;
        } else {
            EXPECT_TRUE(refusedAccess(child.status, child.output, c.fault));
            // printPc reports after the instruction has finished, so its text must be absent here;
            // finding it would mean that the machine carried on after the refusal.
            EXPECT_EQ(child.output.find("PC="), std::string::npos) << child.output;
        }
    }
}

TEST(LogicalTest, TraceTexts) {
    // Pairs of instruction bytes and the mnemonic text expected in the trace. The storage forms
    // use register 5 as base with displacement 0. Trailing blanks belong to the strings and their
    // number is not uniform, two after NGR but three after XGR, so do not even them out when
    // editing the table.
    expectTraceTexts({{"1423", "NR    "},        {"1623", "OR    "},         {"1723", "XR    "},
                      {"54205000", "N     "},    {"56205000", "O     "},     {"57205000", "X     "},
                      {"B9800023", "NGR  "},     {"B9820023", "XGR   "},     {"E32050000080", "NG    "},
                      {"E32050000082", "XG   "}, {"94015000", "NI    "},     {"96015000", "OI    "},
                      {"97015000", "XI    "},    {"EB0150000056", "OIY   "}, {"A5240001", "NIHH  "},
                      {"A5260001", "NILH  "},    {"A5270001", "NILL  "},     {"A5280001", "OIHH  "},
                      {"A5290001", "OIHL  "},    {"A52A0001", "OILH  "},     {"A52B0001", "OILL  "}});
}

} // namespace
} // namespace tavix::test
