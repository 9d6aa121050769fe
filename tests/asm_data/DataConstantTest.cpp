// DC constants of the text types, duplication and length modifiers, DS, CCW and CNOP.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "AssembleHarness.h"

namespace tavix::test {
namespace {

struct ConstantCase {
    std::string operands; // the DC operand field
    std::string expected; // bytes in hexadecimal
};

// Assembles one DC statement per case, one after the other (DC statements with a nonzero
// duplication factor are not aligned), and compares each statement's bytes.
void expectConstants(const std::vector<ConstantCase>& cases) {
    std::vector<std::string> lines;
    for (const ConstantCase& c : cases) {
        lines.push_back(statement("", "DC", c.operands));
    }
    const Assembly assembly = assembleBody(lines);
    ASSERT_EQ(assembly.run.status, 0) << assembly.run.out << assembly.run.err;
    ASSERT_TRUE(assembly.asmo.problems.empty()) << assembly.asmo.problems.front();
    uint64_t location = 0;
    for (const ConstantCase& c : cases) {
        const std::vector<uint8_t> expected = hexBytes(c.expected);
        EXPECT_EQ(hexText(assembly.bytes(location, expected.size())), hexText(expected)) << "DC " << c.operands;
        location += expected.size();
    }
    EXPECT_EQ(assembly.asmo.image.size(), location);
}

TEST(DataConstants, TextTypesWithLengthAndDuplication) {
    expectConstants({
        {"CL5'AB'", "41 42 20 20 20"},
        {"CL2'ABC'", "41 42"},
        {"C''", "20"},
        {"C'A,B'", "41 2C 42"},
        {"2CL3'AB'", "41 42 20 41 42 20"},
        {"X'ABC'", "0A BC"},
        {"XL4'AB'", "00 00 00 AB"},
        {"XL1'ABCD'", "CD"},
        {"X'01,02,03'", "01 02 03"},
        {"B'101'", "05"},
        {"BL2'101'", "00 05"},
        {"B'111111111'", "01 FF"},
        {"B'100000001'", "01 01"},
        {"F'-1'", "FF FF FF FF"},
        {"FL8'-1'", "00 00 00 00 FF FF FF FF"},
        {"FL2'-1'", "FF FF"},
        {"F'1.5'", "00 00 00 01"},
        {"H'-2'", "FF FE"},
        {"HL4'-2'", "00 00 FF FE"},
        {"HL1'-2'", "FE"},
        {"D'1'", "00 00 00 00 00 00 00 01"},
        {"D'1.5'", "00 00 00 00 00 00 00 01"},
        {"DL3'1'", "00 00 01"},
        {"P'-12'", "01 2D"},
        {"P'+1.5'", "01 5C"},
        {"PL2'12345'", "34 5C"},
        {"P'1.23'", "12 3C"},
        {"Z'-12'", "31 72"},
        {"ZL4'12'", "30 30 31 32"},
        {"0CL4'AB'", ""},
    });
}

// A duplication factor repeats the operand's whole list of values.
TEST(DataConstants, DuplicationRepeatsTheWholeValueList) {
    expectConstants({
        {"2F'1,2'", "00000001 00000002 00000001 00000002"},
        {"2X'0A,0B'", "0A 0B 0A 0B"},
        {"3HL1'1,2'", "01 02 01 02 01 02"},
        {"F'1',H'2,3'", "00000001 0002 0003"},
        {"2P'1,-22'", "1C 022D 1C 022D"},
        {"2CL2'A',XL3'1'", "41 20 41 20 00 00 01"},
    });
}

// Packed decimal by exact arithmetic: the value modulo 10^(2L-1), two digits a byte,
// the sign C or D in the last half byte.
std::string packed(int64_t value, int length) {
    uint64_t magnitude = value < 0 ? 0 - static_cast<uint64_t>(value) : static_cast<uint64_t>(value);
    std::vector<uint8_t> bytes(length);
    bytes[length - 1] = static_cast<uint8_t>((magnitude % 10) << 4 | (value < 0 ? 0xD : 0xC));
    magnitude /= 10;
    for (int i = length - 2; i >= 0; --i) {
        const uint64_t low = magnitude % 10;
        magnitude /= 10;
        const uint64_t high = magnitude % 10;
        magnitude /= 10;
        bytes[i] = static_cast<uint8_t>(high << 4 | low);
    }
    return hexText(bytes);
}

// Zoned decimal: the value modulo 10^L, X'30' plus each digit, zone 7 on the last byte of
// a negative number.
std::string zoned(int64_t value, int length) {
    uint64_t magnitude = value < 0 ? 0 - static_cast<uint64_t>(value) : static_cast<uint64_t>(value);
    std::vector<uint8_t> bytes(length);
    for (int i = length - 1; i >= 0; --i) {
        bytes[i] = static_cast<uint8_t>(0x30 + magnitude % 10);
        magnitude /= 10;
    }
    if (value < 0) {
        bytes[length - 1] = static_cast<uint8_t>(bytes[length - 1] + 0x40);
    }
    return hexText(bytes);
}

int digitCount(int64_t value) {
    return static_cast<int>(std::to_string(value < 0 ? -value : value).size());
}

TEST(DataConstants, PackedAndZonedMatchExactArithmetic) {
    const std::vector<int64_t> values{0,         7,        -7,           10,           -99,
                                      123,       -1234,    99999,        1234567,      -9876543210,
                                      123456789012345, -999999999999999, 4000000000000000000};
    std::vector<ConstantCase> cases;
    for (int64_t value : values) {
        const std::string text = std::to_string(value);
        cases.push_back({"P'" + text + "'", packed(value, digitCount(value) / 2 + 1)});
        cases.push_back({"Z'" + text + "'", zoned(value, digitCount(value))});
        for (int length : {1, 2, 3, 5, 8, 16}) {
            cases.push_back({"PL" + std::to_string(length) + "'" + text + "'", packed(value, length)});
            cases.push_back({"ZL" + std::to_string(length) + "'" + text + "'", zoned(value, length)});
        }
    }
    expectConstants(cases);
}

// Two's complement of the value kept to the type's width, right-aligned in the field.
std::string binary(int64_t value, int widthBytes, int length) {
    std::vector<uint8_t> bytes(length, 0);
    const int stored = length < widthBytes ? length : widthBytes;
    const auto bits = static_cast<uint64_t>(value);
    for (int i = 0; i < stored; ++i) {
        bytes[length - 1 - i] = static_cast<uint8_t>(bits >> (8 * i));
    }
    return hexText(bytes);
}

TEST(DataConstants, FixedPointMatchesTwosComplement) {
    const std::vector<int64_t> values{0, 1, -1, 255, -256, 32767, -32768, 65536, 2147483647, -2147483648LL,
                                      4294967297LL, 1234567890123LL, -1234567890123LL};
    std::vector<ConstantCase> cases;
    for (int64_t value : values) {
        const std::string text = std::to_string(value);
        cases.push_back({"F'" + text + "'", binary(value, 4, 4)});
        cases.push_back({"H'" + text + "'", binary(value, 2, 2)});
        cases.push_back({"D'" + text + "'", binary(value, 8, 8)});
        for (int length : {1, 3, 5, 9}) {
            const std::string l = "L" + std::to_string(length) + "'" + text + "'";
            cases.push_back({"F" + l, binary(value, 4, length)});
            cases.push_back({"H" + l, binary(value, 2, length)});
            cases.push_back({"D" + l, binary(value, 8, length)});
        }
    }
    expectConstants(cases);
}

TEST(DataConstants, SymbolRecordsNameTheFirstStorageOfAName) {
    const Assembly assembly = assembleBody({
        statement("A", "DS", "3F"),
        statement("B", "DS", "0F"),
        statement("C", "DS", "CL10,H"),
        statement("N", "DC", "(0)F'0',F'1',F'2'"),
        statement("", "DC", "F'3'"),
        statement("", "DC", "X'01'"),
        statement("", "DC", "X'02'"),
    });
    ASSERT_EQ(assembly.run.status, 0) << assembly.run.err;
    std::vector<std::string> symbols;
    for (const AsmoSymbol& symbol : assembly.asmo.symbols) {
        symbols.push_back(symbol.name + "@" + std::to_string(symbol.location) + "+" + std::to_string(symbol.size) +
                          "/" + symbol.program);
    }
    // N: the first operand with storage; the later unnamed constants keep the first record
    // of their (empty) name. (A label defined twice is an error, so no other name repeats.)
    EXPECT_EQ(symbols, (std::vector<std::string>{"A@0+12/PGM", "C@12+12/PGM", "N@24+4/PGM", "@32+4/PGM"}));
    // Reserved storage stays zero; constants are there.
    EXPECT_EQ(hexText(assembly.bytes(0, 24)), hexText(std::vector<uint8_t>(24, 0)));
    EXPECT_EQ(hexText(assembly.bytes(24, 14)), "00 00 00 01 00 00 00 02 00 00 00 03 01 02");
}

TEST(DataConstants, ZeroDuplicationAlignsWithinAStatement) {
    const Assembly assembly = assembleBody({
        statement("", "DC", "C'A',0F'0',C'B'"),
        statement("", "DC", "C'C'"),
    });
    ASSERT_EQ(assembly.run.status, 0) << assembly.run.err;
    EXPECT_EQ(hexText(assembly.asmo.image), "41 00 00 00 42 43");
}

TEST(DataConstants, ChannelCommandWords) {
    for (const std::string operation : {"CCW", "CCW0"}) {
        const Assembly assembly = assembleBody({
            statement("", operation, "X'02',DATA,X'24',80"),
            statement("", operation, "2,DATA+1,X'FF',65616"),
            statement("", "CNOP", "0,8"),
            statement("", "DS", "CL4080"),
            statement("DATA", "DC", "C'X'"),
        });
        ASSERT_EQ(assembly.run.status, 0) << assembly.run.err;
        EXPECT_EQ(hexText(assembly.bytes(0, 16)), "02 00 10 00 20 00 00 50 02 00 10 01 F0 00 00 50") << operation;
        ASSERT_EQ(assembly.asmo.relocations.size(), 2u) << operation;
        for (int i = 0; i < 2; ++i) {
            const AsmoRelocation& relocation = assembly.asmo.relocations[i];
            EXPECT_EQ(relocation.location, 8 * i + 1);
            EXPECT_EQ(relocation.elemSize, 3);
            EXPECT_EQ(relocation.count, 1);
            EXPECT_EQ(relocation.section, "PGM");
        }
        // CNOP takes no storage: DATA follows the two words and the reserved area.
        EXPECT_EQ(assembly.asmo.image.size(), 16u + 4080u + 1u);
    }
}

struct FailureCase {
    std::string operation;
    std::string operands;
    int message;
    std::string detail;
};

// Each case is the second line of its source; the run fails without an object file.
TEST(DataConstants, RefusedConstantsAreReportedWithTheirLine) {
    const std::vector<FailureCase> cases{
        {"DC", "E'1'", 2000, "DC"},
        {"DC", "FD'1'", 2000, "DC"},
        {"DC", "LL8'1'", 2000, "DC"},
        {"DC", "J(PGM)", 2000, "DC"},
        {"DC", "P'1A'", 2011, "'A' IN NOMINAL VALUE '1A' IS NOT ALLOWED: A DECIMAL NUMBER EXPECTED"},
        {"DC", "P'1.2.3'", 2011, "'.' IN NOMINAL VALUE '1.2.3'"},
        {"DC", "P'+-1'", 2011, "'-' IN NOMINAL VALUE '+-1'"},
        {"DC", "Z'1A'", 2011, "'A' IN NOMINAL VALUE '1A'"},
        {"DC", "Z'-'", 2011, "NOMINAL VALUE '-' ENDS EARLY"},
        {"DC", "X'4G'", 2002, "'G' IN NOMINAL VALUE '4G' IS NOT ALLOWED: HEXADECIMAL DIGITS EXPECTED"},
        {"DC", "X'01,-1'", 2002, "'-' IN NOMINAL VALUE '-1'"},
        {"DC", "B'102'", 2002, "'2' IN NOMINAL VALUE '102' IS NOT ALLOWED: BINARY DIGITS EXPECTED"},
        {"DC", "F'1Q'", 2002, "'Q' IN NOMINAL VALUE '1Q'"},
        {"DC", "F'U1'", 2002, "'U' IN NOMINAL VALUE 'U1'"},
        {"DC", "H'--1'", 2002, "'-' IN NOMINAL VALUE '--1'"},
        {"DC", "D'1E'", 2002, "NOMINAL VALUE '1E' ENDS EARLY"},
        {"DC", "2F'1,2X'", 2002, "'X' IN NOMINAL VALUE '2X'"},
        {"DC", "(0-1)F'1'", 2002, "NEGATIVE DUPLICATION FACTOR -1"},
        {"DS", "(0-2)F", 2002, "NEGATIVE DUPLICATION FACTOR -2"},
        {"DC", "200000000X'00'", 2002, "PROGRAM SIZE LIMIT"},
        {"DC", "2XL100000000'00'", 2002, "PROGRAM SIZE LIMIT"},
        {"DS", "CL100000000,CL100000000", 2002, "PROGRAM SIZE LIMIT"},
    };
    for (const FailureCase& c : cases) {
        const Assembly assembly = assembleBody({statement("", c.operation, c.operands)});
        EXPECT_EQ(assembly.run.status, 255) << c.operands;
        EXPECT_FALSE(assembly.objectWritten) << c.operands;
        EXPECT_TRUE(assembly.reported(2, c.message, c.detail)) << c.operation << " " << c.operands << "\n"
                                                               << assembly.run.err;
    }
}

TEST(DataConstants, NegativeLengthEndsTheRun) {
    const Assembly negativeLength = assembleBody({statement("", "DC", "FL(0-1)'1'")});
    EXPECT_EQ(negativeLength.run.status, 255);
    EXPECT_NE(negativeLength.run.out.find("[ASSERT] TAVIXE2021"), std::string::npos) << negativeLength.run.out;
    EXPECT_FALSE(negativeLength.objectWritten);
}

// Blanks in the nominal values of every quoted type but C are there for reading only;
// lower-case hexadecimal digits are digits.
TEST(DataConstants, BlanksAndLowerCaseInNominalValues) {
    expectConstants({
        {"X'40 2020'", "40 20 20"},
        {"X'ff'", "FF"},
        {"X'ab cd,0e f'", "AB CD 00 EF"},
        {"XL2'a'", "00 0A"},
        {"B'1010 0101'", "A5"},
        {"B'1 0000 0001'", "01 01"},
        {"F'1 000'", "00 00 03 E8"},
        {"F'-2 000 000,3 0'", "FF E1 7B 80 00 00 00 1E"},
        {"H'1 0'", "00 0A"},
        {"D'1 000 000 000 000'", "00 00 00 E8 D4 A5 10 00"},
        {"P'1 234'", "01 23 4C"},
        {"P'-1 2'", "01 2D"},
        {"Z'1 2'", "31 32"},
        {"C'A B'", "41 20 42"},
        {"C' '", "20"},
    });
}

// The decimal point of a packed or zoned constant sets the scale only: it is not a digit,
// so it neither takes a place of the implied length nor stops the constant.
TEST(DataConstants, DecimalPointOfPackedAndZonedIsNoDigit) {
    expectConstants({
        {"P'12345678.1234567'", "12 34 56 78 12 34 56 7C"},
        {"P'-.5'", "5D"},
        {"PL3'1.5'", "00 01 5C"},
        {"Z'1.5'", "31 35"},
        {"Z'-1.25'", "31 32 75"},
        {"ZL4'12.3'", "30 31 32 33"},
        {"Z'+.7'", "37"},
    });
}

// The length attribute and the implied length of a name come from the first value of its
// first operand.
TEST(DataConstants, ImpliedLengthIsThatOfTheFirstOperand) {
    const Assembly assembly = assembleBody({
        statement("", "USING", "PGM,12"),
        statement("", "MVC", "DW,SRC"),
        statement("", "MVC", "TWO,SRC"),
        statement("", "MVC", "PK,SRC"),
        statement("", "DC", "AL1(L'DW,L'TWO,L'PK)"),
        statement("DW", "DS", "D,XL1"),
        statement("TWO", "DC", "X'0102,03'"),
        statement("PK", "DC", "P'12345678.1234567'"),
        statement("SRC", "DS", "CL16"),
    });
    ASSERT_EQ(assembly.run.status, 0) << assembly.run.err;
    // MVC D1(L,B1),D2(B2): the length code is the implied length less one. DW lies at 21,
    // TWO at 30, PK at 33, SRC at 41.
    EXPECT_EQ(hexText(assembly.bytes(0, 18)), hexText(hexBytes("D2 07 C0 15 C0 29 D2 01 C0 1E C0 29 D2 07 C0 21 C0 29")));
    EXPECT_EQ(hexText(assembly.bytes(18, 3)), "08 02 08");
}

// DC with a leading 0: every value written is assembled; without any value it only aligns.
TEST(DataConstants, LeadingZeroDcKeepsItsValues) {
    const std::vector<ConstantCase> cases{
        {"0H'0',X'01'", "FF 00 01 EE"},
        {"0F,X'01'", "FF 00 00 00 01 EE"},
        {"0F", "FF 00 00 00 EE"},
        {"0F'0'", "FF 00 00 00 EE"},
        {"0H'0',X'01',0F'0',H'2'", "FF 00 01 00 00 02 EE"},
    };
    for (const ConstantCase& c : cases) {
        const Assembly assembly = assembleBody({
            statement("", "DC", "X'FF'"),
            statement("", "DC", c.operands),
            statement("", "DC", "X'EE'"),
        });
        ASSERT_EQ(assembly.run.status, 0) << c.operands << "\n" << assembly.run.err;
        EXPECT_EQ(hexText(assembly.asmo.image), hexText(hexBytes(c.expected))) << c.operands;
    }
}

// An operand without a value inside such a DC is refused on the statement's line.
TEST(DataConstants, LeadingZeroDcOperandWithoutValueIsReported) {
    const Assembly assembly = assembleBody({
        statement("", "DC", "X'FF'"),
        statement("", "DC", "0H'0',F"),
    });
    EXPECT_EQ(assembly.run.status, 255);
    EXPECT_FALSE(assembly.objectWritten);
    EXPECT_TRUE(assembly.reported(3, 2001, "DC OPERAND 2 (F)")) << assembly.run.err;
}

} // namespace
} // namespace tavix::test
