// Constants whose nominal values hold blanks or lower-case hexadecimal digits, assembled
// by tavixa and, as the same values in .byte, .short, .long and .quad directives, by the
// GNU assembler for s390x; the bytes must agree.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "MachineHarness.h"

namespace tavix::test {
namespace {

struct ConstantPair {
    std::string ours; // the DC operand
    std::string gnu;  // the GNU directive that gives the same bytes
};

const std::vector<ConstantPair> constantPairs = {
    {"X'40 2020'", ".byte 0x40,0x20,0x20"},
    {"X'ff'", ".byte 0xff"},
    {"X'dead BEEF'", ".long 0xdeadbeef"},
    {"X'a b c'", ".short 0xabc"},
    {"XL4'7f ff'", ".long 0x7fff"},
    {"X'0a,0b 0c'", ".byte 0x0a,0x0b,0x0c"},
    {"B'1010 0101'", ".byte 0b10100101"},
    {"B'1 1111 1111'", ".short 0x1ff"},
    {"F'1 000'", ".long 1000"},
    {"F'-1 000 000'", ".long -1000000"},
    {"F'2 147 483 647,-2 147 483 648'", ".long 2147483647,-2147483648"},
    {"H'32 767'", ".short 32767"},
    {"H'-1 0'", ".short -10"},
    {"D'-9 223 372 036 854 775 808'", ".quad -9223372036854775808"},
    {"FL2'1 0'", ".short 10"},
};

TEST(DataConstantsAgainstGnu, BlanksAndLowerCaseGiveTheSameBytes)
{
    if (!gnuAssemblerAvailable()) {
        GTEST_SKIP() << "s390x-linux-gnu-as is not installed";
    }
    std::vector<std::string> ours = {"PGM      CSECT"};
    std::string gnu = ".text\n";
    for (const ConstantPair& pair : constantPairs) {
        ours.push_back("         DC    " + pair.ours);
        gnu += pair.gnu + "\n";
    }
    ours.push_back("         END");

    std::string gnuDiagnostics;
    const auto reference = assembleWithGnu(gnu, gnuDiagnostics);
    ASSERT_TRUE(reference.has_value());
    const Assembly assembly = assembleWithTavixa(ours);
    ASSERT_EQ(assembly.run.status, 0) << assembly.run.out << assembly.run.err;
    ASSERT_TRUE(assembly.objectWritten);
    // Constants with a duplication factor are not aligned: they follow each other as the
    // directives do. The GNU section ends with padding to its alignment.
    const std::vector<uint8_t>& image = assembly.asmo.image;
    ASSERT_GE(reference->size(), image.size());
    EXPECT_EQ(hexBytes(image), hexBytes(std::vector<uint8_t>(reference->begin(),
                                                             reference->begin() + static_cast<std::ptrdiff_t>(image.size()))));
}

// Padding written with the location counter in duplication factors and length modifiers
// gives the bytes of GNU's .fill up to the same mark. "*" is the location of the statement
// (as in HLASM), also in its second operand.
TEST(DataConstantsAgainstGnu, PaddingWithTheLocationCounterGivesTheBytesOfFill)
{
    if (!gnuAssemblerAvailable()) {
        GTEST_SKIP() << "s390x-linux-gnu-as is not installed";
    }
    const std::vector<std::string> ours = {
        "PGM      CSECT",
        "MSG      DC    C'HELLO'",
        "         DC    (MSG+12-*)C'-'",
        "         DC    CL(MSG+16-*)'AB'",
        "REC      DC    C'K1'",
        "         DC    (REC+20-*)X'00'",
        "         DC    (REC+24-*)X'FF',(REC+27-*)C' '",
        "         END",
    };
    const std::string gnu = ".text\n"
                            "msg: .ascii \"HELLO\"\n"
                            " .fill msg+12-.,1,0x2d\n"
                            " .ascii \"AB\"\n"
                            " .fill msg+16-.,1,0x20\n"
                            "rec: .ascii \"K1\"\n"
                            " .fill rec+20-.,1,0\n"
                            "stmt: .fill rec+24-.,1,0xff\n"
                            " .fill rec+27-stmt,1,0x20\n";
    std::string gnuDiagnostics;
    const auto reference = assembleWithGnu(gnu, gnuDiagnostics);
    ASSERT_TRUE(reference.has_value());
    const Assembly assembly = assembleWithTavixa(ours);
    ASSERT_EQ(assembly.run.status, 0) << assembly.run.out << assembly.run.err;
    const std::vector<uint8_t>& image = assembly.asmo.image;
    ASSERT_EQ(image.size(), 47u);
    ASSERT_GE(reference->size(), image.size());
    EXPECT_EQ(hexBytes(image), hexBytes(std::vector<uint8_t>(reference->begin(),
                                                             reference->begin() + static_cast<std::ptrdiff_t>(image.size()))));
}

} // namespace
} // namespace tavix::test
