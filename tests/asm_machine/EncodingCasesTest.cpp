// Encodings of particular operand forms and of the extended mnemonics: masks, relative
// offsets forward and backward, the index form D(X), the system's debug instructions.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "MachineHarness.h"

namespace tavix::test {
namespace {

// Checks the machine code of chosen statements against bytes held in the test itself, so no second
// assembler is needed. Two parameterized tests take the same path: programWith wraps the
// statements in a program, assembleWithTavixa assembles it, and the image is compared as
// hexadecimal text from kFirstStatementOffset on. The first test reads its expected bytes straight
// from the case, while the second builds statements and bytes together from a branch mask. Each
// case is a program of its own, so its offsets depend on no other case.
struct EncodingCase {
    std::vector<std::string> statements;
    std::vector<uint8_t> bytes; // every statement's bytes, in order, from the first one
};

// GoogleTest finds this function by argument-dependent lookup, so it must stay in the namespace of
// EncodingCase. Without it a failing case would be shown as a raw dump of the object instead of
// its statements.
void PrintTo(const EncodingCase& c, std::ostream* out)
{
    *out << ::testing::PrintToString(c.statements);
}

class Encoding : public ::testing::TestWithParam<EncodingCase> {};

TEST_P(Encoding, GivesTheBytes)
{
    const EncodingCase& c = GetParam();
    const Assembly assembly = assembleWithTavixa(programWith(c.statements));
    // A failed assembly ends the case here, before its image is read.
    ASSERT_EQ(assembly.run.status, 0) << assembly.run.err;
    // The status alone is not enough: text holding TAVIXE fails the case even when the status is
    // 0.
    EXPECT_EQ(assembly.run.err.find("TAVIXE"), std::string::npos) << assembly.run.err;
    // The expected list sets how many bytes are read, so it has to cover all statements of the
    // case; what the image holds after them is not compared.
    EXPECT_EQ(hexBytes(imageBytes(assembly.asmo, kFirstStatementOffset, c.bytes.size())), hexBytes(c.bytes));
}

// FIELD is at 0 and FIELD2 at 8 from register 12; the first statement is at 22 (X'16'),
// where BACK stands.
INSTANTIATE_TEST_SUITE_P(
    OperandForms, Encoding,
    ::testing::Values(
        EncodingCase{{"LR 1,2,3"}, bytesOf({0x18, 0x12})},
        EncodingCase{{"MR 2,4", "DR 3,4"}, bytesOf({0x1C, 0x24, 0x1D, 0x34})},
        EncodingCase{{"SRDL 3,1"}, bytesOf({0x8C, 0x30, 0x00, 0x01})},
        EncodingCase{{"SPM 5", "IPM 5"}, bytesOf({0x04, 0x50, 0xB2, 0x22, 0x00, 0x50})},
        EncodingCase{{"IPK 1,2", "PR 1"}, bytesOf({0xB2, 0x0B, 0x00, 0x00, 0x01, 0x01})},
        EncodingCase{{"SRLG 1,2,0(3)", "SRAG 1,2,0(3)"},
                     bytesOf({0xEB, 0x12, 0x30, 0x00, 0x00, 0x0B, 0xEB, 0x12, 0x30, 0x00, 0x00, 0x0A})},
        EncodingCase{{"STCM 1,3,0(2)"}, bytesOf({0xBE, 0x13, 0x20, 0x00})},
        EncodingCase{{"L 1,4(5)", "L 1,4(,5)", "L 1,4(6,5)", "L 1,FIELD2(5)", "L 1,100"},
                     bytesOf({0x58, 0x15, 0x00, 0x04, 0x58, 0x10, 0x50, 0x04, 0x58, 0x16, 0x50, 0x04, 0x58, 0x15,
                              0xC0, 0x08, 0x58, 0x10, 0x00, 0x64})},
        EncodingCase{{"MVC FIELD,FIELD2", "MVC FIELD(4),FIELD2", "MVC 0(4,5),FIELD2", "MVC FIELD(0),FIELD2",
                      "MVC FIELD(1),FIELD2"},
                     bytesOf({0xD2, 0x07, 0xC0, 0x00, 0xC0, 0x08, 0xD2, 0x03, 0xC0, 0x00, 0xC0, 0x08,
                              0xD2, 0x03, 0x50, 0x00, 0xC0, 0x08, 0xD2, 0x00, 0xC0, 0x00, 0xC0, 0x08,
                              0xD2, 0x00, 0xC0, 0x00, 0xC0, 0x08})},
        EncodingCase{{"PKA FIELD,FIELD2(8)"}, bytesOf({0xE9, 0x07, 0xC0, 0x00, 0xC0, 0x08})},
        EncodingCase{{"TPROT FIELD,FIELD2"}, bytesOf({0xE5, 0x01, 0xC0, 0x00, 0xC0, 0x08})},
        EncodingCase{{"CLI FIELD2+1,X'40'"}, bytesOf({0x95, 0x40, 0xC0, 0x09})},
        EncodingCase{{"SVC 13"}, bytesOf({0x0A, 0x0D})},
        EncodingCase{{"TVXDBGREG 220"}, bytesOf({0xFE, 0xDC})},
        EncodingCase{{"TVXDBGMEM 0(4,1),8(2)", "TVXDBGMEM FIELD,FIELD2"},
                     bytesOf({0xFF, 0x03, 0x10, 0x00, 0x20, 0x08, 0xFF, 0x07, 0xC0, 0x00, 0xC0, 0x08})},
        EncodingCase{{"LG 1,-8(0,13)", "LAY 1,-524288(2,3)"},
                     bytesOf({0xE3, 0x10, 0xDF, 0xF8, 0xFF, 0x04, 0xE3, 0x12, 0x30, 0x00, 0x80, 0x71})}));

// "BR 14,15" must give the 07 FE of "BR 14", so the second operand leaves no trace. A lone
// register in parentheses is the index: "B 0(14)" puts 14 in the second byte (FE), "B 0(,14)" puts
// it in the base field (E0). In a relative branch a plain number is a distance from the statement:
// "J 8" gives the same 00 04 as "J *+8", 8 bytes being 4 halfwords.
INSTANTIATE_TEST_SUITE_P(
    ExtendedMnemonics, Encoding,
    ::testing::Values(
        EncodingCase{{"BR 14", "NOPR 0", "BR 14,15"}, bytesOf({0x07, 0xFE, 0x07, 0x00, 0x07, 0xFE})},
        EncodingCase{{"B 0(14)", "B 0(,14)"}, bytesOf({0x47, 0xFE, 0x00, 0x00, 0x47, 0xF0, 0xE0, 0x00})},
        EncodingCase{{"BNE FIELD2", "BNZ FIELD2"}, bytesOf({0x47, 0x70, 0xC0, 0x08, 0x47, 0x70, 0xC0, 0x08})},
        EncodingCase{{"J *+8", "JNOP *+8", "J 8", "JUMP *+8", "BRU *+8"},
                     bytesOf({0xA7, 0xF4, 0x00, 0x04, 0xA7, 0x04, 0x00, 0x04, 0xA7, 0xF4, 0x00, 0x04,
                              0xA7, 0xF4, 0x00, 0x04, 0xA7, 0xF4, 0x00, 0x04})},
        EncodingCase{{"BRLH *+8", "JLH *+8", "BRLE *+8", "JLE *+8"},
                     bytesOf({0xA7, 0x64, 0x00, 0x04, 0xA7, 0x64, 0x00, 0x04, 0xA7, 0xC4, 0x00, 0x04,
                              0xA7, 0xC4, 0x00, 0x04})},
        EncodingCase{{"JAS 14,*+8", "BRAS 14,*+8"},
                     bytesOf({0xA7, 0xE5, 0x00, 0x04, 0xA7, 0xE5, 0x00, 0x04})}));

// Halfword offsets from the statement: BACK is the first statement's own location.
INSTANTIATE_TEST_SUITE_P(
    RelativeOffsets, Encoding,
    ::testing::Values(
        EncodingCase{{"J BACK"}, bytesOf({0xA7, 0xF4, 0x00, 0x00})},
        EncodingCase{{"LR 1,2", "JNE BACK"}, bytesOf({0x18, 0x12, 0xA7, 0x74, 0xFF, 0xFF})},
        EncodingCase{{"BRC 15,TARGET"}, bytesOf({0xA7, 0xF4, 0x00, 0x02})},
        EncodingCase{{"LR 1,2", "BRXH 1,2,BACK"}, bytesOf({0x18, 0x12, 0x84, 0x12, 0xFF, 0xFF})},
        EncodingCase{{"LARL 1,BACK", "LARL 1,FIELD"},
                     bytesOf({0xC0, 0x10, 0x00, 0x00, 0x00, 0x00, 0xC0, 0x10, 0xFF, 0xFF, 0xFF, 0xF2})},
        EncodingCase{{"J *-65536", "BRAS 14,*+65534"}, bytesOf({0xA7, 0xF4, 0x80, 0x00, 0xA7, 0xE5, 0x7F, 0xFF})},
        EncodingCase{{"LARL 1,*+X'FFFFFFFE'", "LARL 1,*-X'100000000'"},
                     bytesOf({0xC0, 0x10, 0x7F, 0xFF, 0xFF, 0xFF, 0xC0, 0x10, 0x80, 0x00, 0x00, 0x00})}));

// Every extended mnemonic assembles into its base instruction (BCR, BC, BRC) with the
// branch mask of its condition.
struct MaskCase {
    // Four bits, 0 to 15, one for each condition code: 8 for code 0, 4 for code 1, 2 for code 2, 1
    // for code 3. BNE has 4+2+1 = 7 and so branches on any code but 0.
    int mask;
    // Names in the same list are synonyms and must give identical bytes: BNER 9 and BNZR 9 are
    // both 07 79.
    std::vector<std::string> registerForms; // BCR
    std::vector<std::string> storageForms;  // BC
    std::vector<std::string> relativeForms; // BRC
};

// The mask is enough to identify a case, since the values below use each mask once.
void PrintTo(const MaskCase& c, std::ostream* out)
{
    *out << "mask " << c.mask;
}

// A fixture has one parameter type, and that of Encoding is EncodingCase, so the mask cases need
// their own.
class ExtendedMask : public ::testing::TestWithParam<MaskCase> {};

TEST_P(ExtendedMask, IsTheBaseInstructionWithTheMask)
{
    const MaskCase& c = GetParam();
    // The mask fills the high half of the second byte and low the other half: mask 7 with 9 gives
    // X'79'. Both must lie in 0 to 15; a larger low would change the mask bits.
    const auto maskAnd = [&c](int low) { return static_cast<uint8_t>(c.mask << 4 | low); };
    std::vector<std::string> statements;
    // Grows in step with statements: each loop adds a statement and its bytes together, because
    // the comparison runs over one unbroken stretch of the image.
    std::vector<uint8_t> expected;
    for (const std::string& mnemonic : c.registerForms) {
        statements.push_back(mnemonic + " 9");
        expected.insert(expected.end(), {0x07, maskAnd(9)});
    }
    for (const std::string& mnemonic : c.storageForms) {
        // Index 9, base 10 and displacement 8 are all explicit, so the USING of the surrounding
        // program plays no part: the bytes end in A0 08.
        statements.push_back(mnemonic + " 8(9,10)");
        expected.insert(expected.end(), {0x47, maskAnd(9), 0xA0, 0x08});
    }
    for (const std::string& mnemonic : c.relativeForms) {
        statements.push_back(mnemonic + " *+8");
        // The 4 beside the mask belongs to the operation code of BRC (A7.4). The offset counts
        // from each statement's own address, so it is 00 04 wherever the statement falls.
        expected.insert(expected.end(), {0xA7, maskAnd(4), 0x00, 0x04});
    }
    const Assembly assembly = assembleWithTavixa(programWith(statements));
    ASSERT_EQ(assembly.run.status, 0) << assembly.run.err;
    // For mask 7 this compares 28 bytes: two BCR forms of 2 bytes, two BC forms of 4 and four BRC
    // forms of 4.
    EXPECT_EQ(hexBytes(imageBytes(assembly.asmo, kFirstStatementOffset, expected.size())), hexBytes(expected))
        << ::testing::PrintToString(statements);
}

// Opposite conditions have masks that add up to 15, such as BH with 2 and BNH with 13, which is a
// quick check when editing a row. Mask 0 never branches and mask 15 always does.
INSTANTIATE_TEST_SUITE_P(
    BranchMasks, ExtendedMask,
    ::testing::Values(MaskCase{0, {"NOPR"}, {"NOP"}, {"BRNOP", "JNOP"}},
                      MaskCase{1, {"BOR"}, {"BO"}, {"BRO", "JO"}},
                      MaskCase{2, {"BHR", "BPR"}, {"BH", "BP"}, {"BRH", "BRP", "JH", "JP"}},
                      MaskCase{3, {"BNLER"}, {"BNLE"}, {"BRNLE", "JNLE"}},
                      MaskCase{4, {"BLR", "BMR"}, {"BL", "BM"}, {"BRL", "BRM", "JL", "JM"}},
                      MaskCase{5, {"BNHER"}, {"BNHE"}, {"BRNHE", "JNHE"}},
                      MaskCase{6, {"BLHR"}, {"BLH"}, {"BRLH", "JLH"}},
                      MaskCase{7, {"BNER", "BNZR"}, {"BNE", "BNZ"}, {"BRNE", "BRNZ", "JNE", "JNZ"}},
                      MaskCase{8, {"BER", "BZR"}, {"BE", "BZ"}, {"BRE", "BRZ", "JE", "JZ"}},
                      MaskCase{9, {"BNLHR"}, {"BNLH"}, {"BRNLH", "JNLH"}},
                      MaskCase{10, {"BHER"}, {"BHE"}, {"BRHE", "JHE"}},
                      MaskCase{11, {"BNLR", "BNMR"}, {"BNL", "BNM"}, {"BRNL", "BRNM", "JNL", "JNM"}},
                      MaskCase{12, {"BLER"}, {"BLE"}, {"BRLE", "JLE"}},
                      MaskCase{13, {"BNHR", "BNPR"}, {"BNH", "BNP"}, {"BRNH", "BRNP", "JNH", "JNP"}},
                      MaskCase{14, {"BNOR"}, {"BNO"}, {"BRNO", "JNO"}},
                      MaskCase{15, {"BR"}, {"B"}, {"BRU", "J", "JUMP"}}));

} // namespace
} // namespace tavix::test
