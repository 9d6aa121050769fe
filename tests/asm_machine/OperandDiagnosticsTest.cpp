// Operands that do not fit their fields: errors tied to the statement's line (no object
// file is written), and immediates that keep their low bits with a warning.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "MachineHarness.h"

namespace tavix::test {
namespace {

// programWith puts the first statement on this line.
const std::string kFirstStatementLine = "line 8: ";

// The prefixes end in a blank because a detail text may follow. Where a case expects the bare
// prefix, the reported line must end right after that blank.
const std::string kInvalid = "TAVIXE2002 [E] OPERAND HAVE INVALID EXPRESSION. ";
const std::string kRegister = "TAVIXE2019 [E] INVALID REGISTER NUMBER.(Incorrect register specification) ";
const std::string kMask = "TAVIXE2020 [E] INVALID MASK FIELD. ";
const std::string kOver16 = "TAVIXE2017 [E] OPERAND LENGTH IS OVER 16. ";
const std::string kRelative = "TAVIXE2010 [E] INVALID RELATIVE ADDRESS FOUND. IT MUST BE EVEN VALUE. ";

// One statement that must be refused, with the exact text of its report.
struct ErrorCase {
    std::string statement;
    std::string message; // the entry as reported, after its line
};

class OutOfRangeField : public ::testing::TestWithParam<ErrorCase> {};

TEST_P(OutOfRangeField, IsAnErrorOfTheStatementAndNoObjectIsWritten)
{
    const ErrorCase& c = GetParam();
    const Assembly assembly = assembleWithTavixa(programWith({c.statement}));
    EXPECT_EQ(assembly.run.status, 255);
    EXPECT_FALSE(assembly.objectWritten);
    // The search accepts other messages around the entry, but the closing newline pins its end: an
    // unexpected detail after the expected text makes the case fail.
    EXPECT_NE(assembly.run.err.find(kFirstStatementLine + c.message + "\n"), std::string::npos)
        << c.statement << "\n" << assembly.run.err;
}

// The message names the field that took the bad value, so similar operands are told apart: in
// 4(16,2) the 16 is the index X2, in 4(2,16) it is the base B2. BR has a single operand but
// reports R2, since its first field, the branch mask, is implied by the mnemonic. ICM reports its
// 16 as register R3, while STCM in the next group reports the same position as mask M3.
INSTANTIATE_TEST_SUITE_P(
    Registers, OutOfRangeField,
    ::testing::Values(ErrorCase{"LR 16,1", kRegister + "R1 16 IS OUTSIDE 0..15"},
                      ErrorCase{"LR 1,256", kRegister + "R2 256 IS OUTSIDE 0..15"},
                      ErrorCase{"LGR 16,1", kRegister + "R1 16 IS OUTSIDE 0..15"},
                      ErrorCase{"LHI 16,1", kRegister + "R1 16 IS OUTSIDE 0..15"},
                      ErrorCase{"LARL -1,TARGET", kRegister + "R1 -1 IS OUTSIDE 0..15"},
                      ErrorCase{"L 16,FIELD", kRegister + "R1 16 IS OUTSIDE 0..15"},
                      ErrorCase{"L 1,4(16,2)", kRegister + "X2 16 IS OUTSIDE 0..15"},
                      ErrorCase{"L 1,FIELD(16)", kRegister + "X2 16 IS OUTSIDE 0..15"},
                      ErrorCase{"L 1,4(2,16)", kRegister + "B2 16 IS OUTSIDE 0..15"},
                      ErrorCase{"MVC 0(4,16),FIELD", kRegister + "B1 16 IS OUTSIDE 0..15"},
                      ErrorCase{"LMD 1,3,0(2),0(17)", kRegister + "B4 17 IS OUTSIDE 0..15"},
                      ErrorCase{"ICM 1,16,0(2)", kRegister + "R3 16 IS OUTSIDE 0..15"},
                      ErrorCase{"BRXH 1,16,TARGET", kRegister + "R3 16 IS OUTSIDE 0..15"},
                      ErrorCase{"BR 16", kRegister + "R2 16 IS OUTSIDE 0..15"}));

// A mask has four bits like a register number, but goes out under its own message number.
INSTANTIATE_TEST_SUITE_P(
    Masks, OutOfRangeField,
    ::testing::Values(ErrorCase{"BRC 16,TARGET", kMask + "M1 16 IS OUTSIDE 0..15"},
                      ErrorCase{"STCM 1,16,0(2)", kMask + "M3 16 IS OUTSIDE 0..15"}));

// Most cases sit one step outside a limit. The short form is unsigned with 12 bits, 0..4095; LG,
// STMG and MVIY take a signed 20-bit value, -524288..524287. A shift count is encoded as a
// displacement, which is why SLL 1,4096 complains about D2. The 65536 of CLI has zero in its low
// 16 bits, so it would pass unnoticed if it were cut to 16 bits before the check.
INSTANTIATE_TEST_SUITE_P(
    Displacements, OutOfRangeField,
    ::testing::Values(ErrorCase{"L 1,4096(2,3)", kInvalid + "D2 4096 IS OUTSIDE 0..4095"},
                      ErrorCase{"L 1,-1(2,3)", kInvalid + "D2 -1 IS OUTSIDE 0..4095"},
                      ErrorCase{"L 1,5000", kInvalid + "D2 5000 IS OUTSIDE 0..4095"},
                      ErrorCase{"L 1,5000(2)", kInvalid + "D2 5000 IS OUTSIDE 0..4095"},
                      ErrorCase{"ST 1,4096(,3)", kInvalid + "D2 4096 IS OUTSIDE 0..4095"},
                      ErrorCase{"STM 1,2,4096(3)", kInvalid + "D2 4096 IS OUTSIDE 0..4095"},
                      ErrorCase{"SLL 1,4096", kInvalid + "D2 4096 IS OUTSIDE 0..4095"},
                      ErrorCase{"MVC 4096(4,1),0(2)", kInvalid + "D1 4096 IS OUTSIDE 0..4095"},
                      ErrorCase{"MVC 0(4,1),4096(2)", kInvalid + "D2 4096 IS OUTSIDE 0..4095"},
                      ErrorCase{"CLI 65536(1),0", kInvalid + "D1 65536 IS OUTSIDE 0..4095"},
                      ErrorCase{"STCK 4096(1)", kInvalid + "D2 4096 IS OUTSIDE 0..4095"},
                      ErrorCase{"TPROT 0(1),70000(2)", kInvalid + "D2 70000 IS OUTSIDE 0..4095"},
                      ErrorCase{"LMD 1,3,0(2),4096(4)", kInvalid + "D4 4096 IS OUTSIDE 0..4095"},
                      ErrorCase{"LG 1,524288(2,3)", kInvalid + "D2 524288 IS OUTSIDE -524288..524287"},
                      ErrorCase{"STMG 1,2,-524289(3)", kInvalid + "D2 -524289 IS OUTSIDE -524288..524287"},
                      ErrorCase{"MVIY 524288(1),0", kInvalid + "D1 524288 IS OUTSIDE -524288..524287"}));

// The instruction stores a length as length minus one in four bits, so 16 becomes 15 and still
// fits, while 17 would need 16. Both lengths of PACK are tried, since each has its own field, and
// ZAP puts the length on a relocatable name.
INSTANTIATE_TEST_SUITE_P(
    Lengths, OutOfRangeField,
    ::testing::Values(ErrorCase{"PACK 0(17,1),0(1,2)", kOver16 + "L1 17 IS OUTSIDE 0..16"},
                      ErrorCase{"PACK 0(1,1),0(17,2)", kOver16 + "L2 17 IS OUTSIDE 0..16"},
                      ErrorCase{"ZAP FIELD(17),PFIELD", kOver16 + "L1 17 IS OUTSIDE 0..16"},
                      ErrorCase{"SRP 0(17,1),0(2),5", kOver16 + "L1 17 IS OUTSIDE 0..16"},
                      ErrorCase{"TP 0(17,1)", kOver16 + "L1 17 IS OUTSIDE 0..16"}));

// Offsets are counted in halfwords, so the distance in bytes is halved before the check: 65536 / 2
// = 32768 is one above the 16-bit maximum, and -65538 / 2 = -32769 is one below the minimum. LARL
// has a 32-bit field, where X'100000000' / 2 = 2147483648 is the first value too large.
INSTANTIATE_TEST_SUITE_P(
    RelativeOffsets, OutOfRangeField,
    ::testing::Values(ErrorCase{"J *+65536", kRelative + "I2 32768 IS OUTSIDE -32768..32767 HALFWORDS"},
                      ErrorCase{"BRC 15,*-65538", kRelative + "I2 -32769 IS OUTSIDE -32768..32767 HALFWORDS"},
                      ErrorCase{"BRXLE 1,2,*+65536", kRelative + "I2 32768 IS OUTSIDE -32768..32767 HALFWORDS"},
                      ErrorCase{"LARL 1,*+X'100000000'",
                                kRelative + "I2 2147483648 IS OUTSIDE -2147483648..2147483647 HALFWORDS"}));

// Shapes the fields do not take, and statements with too few operands.
INSTANTIATE_TEST_SUITE_P(
    Shapes, OutOfRangeField,
    ::testing::Values(ErrorCase{"LR 1,2(3)", kInvalid},
                      ErrorCase{"LM 1,3,0(13,14)", kInvalid},
                      ErrorCase{"MVC 0,FIELD", kInvalid + "AN ABSOLUTE ADDRESS NEEDS THE FORM D(L,B)"},
                      ErrorCase{"PACK PFIELD,0(2)", kInvalid + "AN ABSOLUTE ADDRESS NEEDS THE FORM D(L,B)"},
                      ErrorCase{"TP 0(3)", kInvalid + "AN ABSOLUTE ADDRESS NEEDS THE FORM D(L,B)"},
                      ErrorCase{"MVC 0(5),FIELD", "TAVIXE2006 [S] LENGTH OF OPERATION1 IS NOT SET. "},
                      ErrorCase{"LR 1", kInvalid + "LR NEEDS 2 OPERANDS"},
                      ErrorCase{"MVC FIELD", kInvalid + "MVC NEEDS 2 OPERANDS"},
                      ErrorCase{"LMD 1,3,0(2)", kInvalid + "LMD NEEDS 4 OPERANDS"},
                      ErrorCase{"SVC", kInvalid + "SVC NEEDS 1 OPERAND"},
                      ErrorCase{"BR", kInvalid + "BR NEEDS 1 OPERAND"},
                      ErrorCase{"JNE", kInvalid + "JNE NEEDS 1 OPERAND"}));

// These instructions work on an even-odd register pair that is named by its even register. The
// numbers are all within 0..15, so the range check alone would accept them. No detail text follows
// the message.
INSTANTIATE_TEST_SUITE_P(
    EvenRegisters, OutOfRangeField,
    ::testing::Values(ErrorCase{"MR 3,4", "TAVIXE2018 [E] ODD REGISTER FOUND. MUST USE EVEN REGISTER.(Incorrect "
                                          "register specification) "},
                      ErrorCase{"M 1,FIELD", "TAVIXE2018 [E] ODD REGISTER FOUND. MUST USE EVEN REGISTER.(Incorrect "
                                             "register specification) "},
                      ErrorCase{"SLDL 3,1", "TAVIXE2018 [E] ODD REGISTER FOUND. MUST USE EVEN REGISTER.(Incorrect "
                                            "register specification) "},
                      ErrorCase{"SLDA 15,1", "TAVIXE2018 [E] ODD REGISTER FOUND. MUST USE EVEN REGISTER.(Incorrect "
                                             "register specification) "}));

// One statement that is accepted with a warning, and the bytes it must still produce.
struct WarningCase {
    std::string statement;
    std::string message;
    std::vector<uint8_t> bytes; // the instruction as encoded: the value's low bits
};

// Kept apart from OutOfRangeField because the outcome is the opposite: the run succeeds and leaves
// an object to inspect.
class OutOfRangeImmediate : public ::testing::TestWithParam<WarningCase> {};

TEST_P(OutOfRangeImmediate, IsAWarningNamingTheValueAndKeepsItsLowBits)
{
    const WarningCase& c = GetParam();
    const Assembly assembly = assembleWithTavixa(programWith({c.statement}));
    // Fatal, because the byte comparison below means nothing without a successful run.
    ASSERT_EQ(assembly.run.status, 0) << assembly.run.err;
    // The message number is the same as in kInvalid, but the severity is W instead of E, so that
    // constant cannot be reused here.
    EXPECT_NE(assembly.run.err.find(kFirstStatementLine + "TAVIXE2002 [W] OPERAND HAVE INVALID EXPRESSION. " +
                                    c.message + "\n"),
              std::string::npos)
        << c.statement << "\n" << assembly.run.err;
    // Compared as hex text to make a mismatch readable. An image that is too short gives an empty
    // string, which also fails.
    EXPECT_EQ(hexBytes(imageBytes(assembly.asmo, kFirstStatementOffset, c.bytes.size())), hexBytes(c.bytes));
}

// A range such as -32768..65535 admits both the signed and the unsigned spelling of a 16-bit
// value. Beyond it the low bits stay: 70000 is X'11170' and leaves 1170, -32769 leaves 7FFF, and
// -129 in one byte leaves 7F. The SRP digit has four bits, so 16 leaves 0; it shares its byte with
// the length code, which is 0 for length 1. SVC admits no negative spelling.
INSTANTIATE_TEST_SUITE_P(
    Immediates, OutOfRangeImmediate,
    ::testing::Values(
        WarningCase{"LHI 1,70000", "I2 70000 IS OUTSIDE -32768..65535, ITS LOW 16 BITS ARE USED",
                    bytesOf({0xA7, 0x18, 0x11, 0x70})},
        WarningCase{"AHI 1,-32769", "I2 -32769 IS OUTSIDE -32768..65535, ITS LOW 16 BITS ARE USED",
                    bytesOf({0xA7, 0x1A, 0x7F, 0xFF})},
        WarningCase{"IILF 1,X'100000001'", "I2 4294967297 IS OUTSIDE -2147483648..4294967295, ITS LOW 32 BITS ARE USED",
                    bytesOf({0xC0, 0x19, 0x00, 0x00, 0x00, 0x01})},
        WarningCase{"MVI FIELD,256", "I2 256 IS OUTSIDE -128..255, ITS LOW 8 BITS ARE USED",
                    bytesOf({0x92, 0x00, 0xC0, 0x00})},
        WarningCase{"CLIY 0(1),-129", "I2 -129 IS OUTSIDE -128..255, ITS LOW 8 BITS ARE USED",
                    bytesOf({0xEB, 0x7F, 0x10, 0x00, 0x00, 0x55})},
        WarningCase{"CLHHSI 0(1),65536", "I2 65536 IS OUTSIDE -32768..65535, ITS LOW 16 BITS ARE USED",
                    bytesOf({0xE5, 0x55, 0x10, 0x00, 0x00, 0x00})},
        WarningCase{"SRP 0(1,1),0(2),16", "I3 16 IS OUTSIDE -8..15, ITS LOW 4 BITS ARE USED",
                    bytesOf({0xF0, 0x00, 0x10, 0x00, 0x20, 0x00})},
        WarningCase{"SVC 256", "I1 256 IS OUTSIDE 0..255, ITS LOW 8 BITS ARE USED", bytesOf({0x0A, 0x00})}));

// A relocatable address that no USING covers is reported once, by the base-register
// lookup, and its displacement is not reported again.
TEST(UncoveredAddress, IsReportedOnceByTheBaseRegisterLookupOnly)
{
    // There is no USING, and FIELD lies at 4 + 5000 = 5004. That is above 4095, so a displacement
    // check that still ran after the failed lookup would add a second error.
    const Assembly assembly = assembleWithTavixa({
        "PGM      CSECT",
        "         L     1,FIELD",
        "         DS    CL5000",
        "FIELD    DS    F",
        "         END",
    });
    EXPECT_EQ(assembly.run.status, 255);
    const std::string& err = assembly.run.err;
    const std::string notSet = "line 2: TAVIXE2003 [S] BASE REGISTER IS NOT SET FOR GIVEN SECTION. PGM\n";
    const size_t first = err.find(notSet);
    ASSERT_NE(first, std::string::npos) << err;
    // Searching again from one past the first hit finds a repeat of the same report.
    EXPECT_EQ(err.find(notSet, first + 1), std::string::npos) << err;
    // TAVIXE2002 is the number of the displacement errors, so it must not occur anywhere in the
    // output.
    EXPECT_EQ(err.find("TAVIXE2002"), std::string::npos) << err;
}

// FIELD itself is covered by the USING of PGM. The qualifier must not fall back on that one, and
// the report names Q in place of the section.
TEST(UncoveredAddress, AQualifierWithoutUsingIsReported)
{
    const Assembly assembly = assembleWithTavixa(programWith({"L 1,Q.FIELD"}));
    EXPECT_EQ(assembly.run.status, 255);
    const std::string notSet = "TAVIXE2003 [S] BASE REGISTER IS NOT SET FOR GIVEN SECTION. Q\n";
    EXPECT_NE(assembly.run.err.find(kFirstStatementLine + notSet), std::string::npos) << assembly.run.err;
}

} // namespace
} // namespace tavix::test
