// Address constants (A, Y, V, AD), their relocation and external-symbol records, and
// base-displacement constants (S).
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "AssembleHarness.h"

namespace tavix::test {
namespace {

// Gives location/size x count and the section in quotes, with numbers in decimal: "4/4x3' '" is
// three 4-byte fields from location 4 with a blank section name.
std::string describe(const AsmoRelocation& r) {
    return std::to_string(r.location) + "/" + std::to_string(r.elemSize) + "x" + std::to_string(r.count) + "'" +
           r.section + "'";
}

// "SUB@4+4" is a 4-byte field for SUB at location 4. A size of 0 means that nothing is stored
// there.
std::string describe(const AsmoExternalSymbol& e) {
    return e.name + "@" + std::to_string(e.location) + "+" + std::to_string(e.size);
}

// Overload resolution picks describe() by the record type. The order of the records is kept, so a
// comparison of the texts checks the order too.
template <typename T>
std::vector<std::string> describeAll(const std::vector<T>& records) {
    std::vector<std::string> texts;
    for (const T& record : records) {
        texts.push_back(describe(record));
    }
    return texts;
}

struct AddressCase {
    std::string name;
    std::vector<std::string> lines; // between PGM CSECT and END
    uint64_t location;              // where the constant under test lies
    std::string expected;           // its bytes
    std::vector<std::string> relocations;
    std::vector<std::string> externals;
};

void expectAddressCases(const std::vector<AddressCase>& cases) {
    for (const AddressCase& c : cases) {
        SCOPED_TRACE(c.name);
        const Assembly assembly = assembleBody(c.lines);
        // ASSERT leaves this function, so the cases after a failing one do not run. The checks
        // below need an object that was written and read without problems.
        ASSERT_EQ(assembly.run.status, 0) << assembly.run.err;
        // front() is evaluated only when the assertion fails, and then the list is not empty.
        ASSERT_TRUE(assembly.asmo.problems.empty()) << assembly.asmo.problems.front();
        const std::vector<uint8_t> expected = hexBytes(c.expected);
        // The length of the expected text sets how many bytes are compared; bytes after them are
        // not looked at.
        EXPECT_EQ(hexText(assembly.bytes(c.location, expected.size())), hexText(expected));
        // Both lists are compared whole, so a surplus record anywhere in the object fails the
        // case.
        EXPECT_EQ(describeAll(assembly.asmo.relocations), c.relocations);
        EXPECT_EQ(describeAll(assembly.asmo.externals), c.externals);
    }
}

// The loader relocates the first field of a record and copies it onto the others, so a
// record may only cover fields of equal value.
TEST(AddressConstants, RelocationRecordsCoverEqualFieldsOnly) {
    // Fields share a record only if they are neighbours of equal value. 3A(*) at 256 holds 256,
    // 260 and 264 and needs three records, while 3A(X) holds the same address three times and
    // needs one with count 3. 2A(X,Y) alternates 0 and 4, so its equal fields are never adjacent
    // and four records result. Differences and dummy section offsets do not move with the module
    // and get none; an address in a common section carries that section's name with a leading "!".
    expectAddressCases({
        {"each location counter value relocated on its own",
         {statement("", "DS", "XL256"), statement("", "DC", "3A(*)")},
         0x100,
         "00000100 00000104 00000108",
         {"256/4x1' '", "260/4x1' '", "264/4x1' '"},
         {}},
        {"equal fields share one record",
         {statement("X", "DC", "F'0'"), statement("", "DC", "3A(X)")},
         4,
         "00000000 00000000 00000000",
         {"4/4x3' '"},
         {}},
        {"duplicated list of two symbols",
         {statement("X", "DC", "F'0'"), statement("Y", "DC", "F'0'"), statement("", "DC", "2A(X,Y)")},
         8,
         "00000000 00000004 00000000 00000004",
         {"8/4x1' '", "12/4x1' '", "16/4x1' '", "20/4x1' '"},
         {}},
        {"record covers the address operand only",
         {statement("X", "DC", "F'0'"), statement("", "DC", "A(X),F'1'")},
         4,
         "00000000 00000001",
         {"4/4x1' '"},
         {}},
        {"halfword address",
         {statement("", "DS", "XL16"), statement("X", "DC", "H'0'"), statement("", "DC", "Y(X)")},
         0x12,
         "0010",
         {"18/2x1' '"},
         {}},
        {"three-byte and one-byte addresses",
         {statement("", "DS", "XL5"), statement("X", "DC", "AL3(X),AL1(X+1)")},
         5,
         "000005 06",
         {"5/3x1' '", "8/1x1' '"},
         {}},
        {"absolute difference is not relocated",
         {statement("X", "DC", "F'0'"), statement("Y", "DC", "A(Y-X),AD(X)")},
         4,
         "00000004 00000000",
         {"8/4x1' '"},
         {}},
        {"V of a symbol of the module is an ordinary address",
         {statement("X", "DC", "F'0'"), statement("", "DC", "V(X)")},
         4,
         "00000000",
         {"4/4x1' '"},
         {}},
        {"an offset in a dummy section is not relocated",
         {statement("", "DC", "A(MAPF),AL1(MAPF)"), statement("MAP", "DSECT"), statement("", "DS", "XL8"),
          statement("MAPF", "DS", "F")},
         0,
         "00000008 08",
         {},
         {}},
        {"address in a common section names it",
         {statement("", "DC", "A(F2),A(F1)"), statement("CB", "COM"), statement("F1", "DS", "F"),
          statement("F2", "DS", "F")},
         0,
         "00000004 00000000",
         {"0/4x1'!CB'", "4/4x1'!CB'"},
         {}},
    });
}

// An address constant naming a symbol that no statement defines receives its address
// from the loader, which stores one 4-byte word.
TEST(AddressConstants, UndefinedSymbolsBecomeExternalReferences) {
    // The fields hold zeros until the loader fills them, and each has a record of its own even
    // where a symbol repeats. The loader stores 4 bytes, so in the 8-byte field at 0 the record
    // points at 0 + 8 - 4 = 4. EXTRN adds a record of size 0.
    expectAddressCases({
        {"V in the second operand",
         {statement("", "DC", "F'1',V(SUB)")},
         0,
         "00000001 00000000",
         {},
         {"SUB@4+4"}},
        {"A and AD as V",
         {statement("", "DC", "A(SUB),AD(SUB2)")},
         0,
         "00000000 00000000",
         {},
         {"SUB@0+4", "SUB2@4+4"}},
        {"every element its own record",
         {statement("", "DC", "2V(SUB,SUB2)")},
         0,
         "00000000 00000000 00000000 00000000",
         {},
         {"SUB@0+4", "SUB2@4+4", "SUB@8+4", "SUB2@12+4"}},
        {"a longer field receives the address in its low-order word",
         {statement("", "DC", "AL8(SUB)")},
         0,
         "00000000 00000000",
         {},
         {"SUB@4+4"}},
        {"EXTRN asks for the program only",
         {statement("", "EXTRN", "SUB"), statement("", "DC", "V(SUB)")},
         0,
         "00000000",
         {},
         {"SUB@0+0", "SUB@0+4"}},
    });
}

TEST(AddressConstants, ExternalReferenceNeedsAFourByteField) {
    // These fields are 2, 3, 2 and 1 bytes long, too short for the word that the loader stores.
    for (const std::string operand : {"Y(SUB)", "AL3(SUB)", "VL2(SUB)", "AL1(SUB)"}) {
        const Assembly assembly = assembleBody({statement("", "DC", operand)});
        EXPECT_EQ(assembly.run.status, 255) << operand;
        EXPECT_FALSE(assembly.objectWritten) << operand;
        EXPECT_TRUE(assembly.reported(2, 2002, "EXTERNAL SYMBOL SUB")) << operand << "\n" << assembly.run.err;
    }
}

TEST(AddressConstants, BaseDisplacementConstants) {
    // The 291 reserved bytes put X at 291, which is X'123', so its displacement shows as three
    // different digits. X takes one byte, and the constant under test starts at 292.
    const std::vector<std::string> covered{statement("", "USING", "PGM,12"), statement("", "DS", "XL291"),
                                           statement("X", "DC", "C'A'")};
    // Works on a copy, so that the operands of one case do not pile up in the next.
    auto with = [&](const std::string& operands) {
        std::vector<std::string> lines = covered;
        lines.push_back(statement("", "DC", operands));
        return lines;
    };
    // The first hexadecimal digit is the base register and the other three are the displacement:
    // 100(12) is C and X'064'. These need no relocation, as the register supplies the section's
    // address at run time. An absolute value is stored without a register, cut to the field's low
    // bytes, so X'FFFFFF' leaves FFFF. One byte has no room for a register, so SL1(X) keeps X'23'
    // of the address and is relocated.
    expectAddressCases({
        {"explicit displacement and base", with("S(100(12))"), 292, "C064", {}, {}},
        {"symbol resolved through USING", with("S(X)"), 292, "C123", {}, {}},
        {"three-byte field", with("SL3(X)"), 292, "00C123", {}, {}},
        {"absolute values", with("S(0),S(4095),S(X'FFFFFF')"), 292, "0000 0FFF FFFF", {}, {}},
        {"one byte holds the low byte and is relocated", with("SL1(X)"), 292, "23", {"292/1x1' '"}, {}},
    });
}

TEST(AddressConstants, BaseDisplacementFailures) {
    struct Case {
        std::string operands;
        int message;
        std::string detail;
    };
    // Several operands lie just past a limit: 4096 exceeds the 12-bit displacement, 16 the last
    // register, and X'1000000' the largest accepted value X'FFFFFF'. S(PGM) fails because this
    // source has no USING to cover it.
    const std::vector<Case> cases{
        {"S(NOWHERE)", 2005, "NOWHERE"},
        {"S(4096(12))", 2002, "DISPLACEMENT 4096"},
        {"S(0(16))", 2012, "16"},
        {"SL1(1(12))", 2002, "BASE REGISTER"},
        {"S(X'1000000')", 2002, "16777216"},
        {"S(PGM)", 2003, "PGM"},
    };
    for (const Case& c : cases) {
        const Assembly assembly = assembleBody({statement("", "DC", c.operands)});
        EXPECT_EQ(assembly.run.status, 255) << c.operands;
        EXPECT_TRUE(assembly.reported(2, c.message, c.detail)) << c.operands << "\n" << assembly.run.err;
    }
    const Assembly tooLarge = assembleBody({statement("", "DC", "S(X'1000000')")});
    // The value is also printed on standard output, apart from the message checked above.
    EXPECT_NE(tooLarge.run.out.find("TAVIX: S-TYPE DATA VALUE: 16777216\n"), std::string::npos) << tooLarge.run.out;
}

} // namespace
} // namespace tavix::test
