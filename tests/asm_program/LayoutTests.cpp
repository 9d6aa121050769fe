// Location-counter layout seen in the object file: section placement, alignment, ORG,
// location counters, literal pools, duplication factors and section lengths.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "AssemblerRun.h"

namespace tavix::test {
namespace {

Assembly assembleFixture(const TempDir& dir, const std::string& name, const std::vector<std::string>& extra = {}) {
    return assemble(dir, name, readFile(fixture("asm_program/" + name + ".asmi")), extra);
}

std::vector<uint8_t> imageBytes(const AsmoObject& asmo, size_t from, size_t count) {
    if (from + count > asmo.image.size()) {
        return {};
    }
    return std::vector<uint8_t>(asmo.image.begin() + from, asmo.image.begin() + from + count);
}

// Location of the debug record of the statement on that line with that operation.
int64_t debugLocation(const AsmoObject& asmo, int32_t line, const std::string& opcode) {
    for (const AsmoDebugInfo& info : asmo.debugInfos) {
        if (info.line == line && info.opcode == opcode) {
            return info.location;
        }
    }
    return -1;
}

void expectWellFormed(const Assembly& a) {
    ASSERT_EQ(a.run.status, 0) << a.run.out << a.run.err;
    ASSERT_TRUE(a.objectWritten);
    EXPECT_TRUE(a.asmo.problems.empty()) << a.asmo.problems.front();
}

struct LabelAt {
    const char* label;
    int64_t location;
};

TEST(TavixaLayout, ControlSectionsStartOnDoublewordsWithMachineAndDataAlignment) {
    TempDir dir;
    const Assembly a = assembleFixture(dir, "layout", {"-g"});
    expectWellFormed(a);
    // ONE ends at the odd location 3; TWO starts on the next doubleword, 8: its DC stays
    // at 8, its first machine instruction moves to 10; DS 0F aligns to 16 from the image
    // start; a one-operand DS F after a byte is not aligned. TWO ends at 25, THREE starts
    // at 32.
    const LabelAt expected[] = {
        {"B1", 2},  {"L1", 9},  {"M1", 10}, {"C0", 12}, {"F1", 16}, {"F2", 16}, {"C1", 20}, {"F3", 21},
        {"T1", 32}, {"T2", 34}, {"T3", 36}, {"T4", 42}, {"T5", 43},
    };
    for (const LabelAt& label : expected) {
        EXPECT_EQ(labelLocation(a.asmo, std::string("(layout)") + label.label), label.location) << label.label;
    }
    EXPECT_EQ(debugLocation(a.asmo, 5, "DC"), 8);
    EXPECT_EQ(imageBytes(a.asmo, 8, 1), std::vector<uint8_t>{0x41});
    EXPECT_EQ(imageBytes(a.asmo, 10, 2), (std::vector<uint8_t>{0x18, 0x12}));
    // The padding between sections stays zero.
    EXPECT_EQ(imageBytes(a.asmo, 3, 5), std::vector<uint8_t>(5, 0));

    ASSERT_EQ(a.asmo.entries.size(), 3u);
    EXPECT_EQ(a.asmo.entries[0].name, "ONE");
    EXPECT_EQ(a.asmo.entries[0].location, 0);
    EXPECT_EQ(a.asmo.entries[1].name, "TWO");
    EXPECT_EQ(a.asmo.entries[1].location, 8);
    EXPECT_EQ(a.asmo.entries[2].name, "THREE");
    EXPECT_EQ(a.asmo.entries[2].location, 32);
    // THREE reaches 44 after its ORG statements.
    ASSERT_TRUE(a.asmo.programSize.has_value());
    EXPECT_EQ(a.asmo.programSize->size, 44u);
}

// L' of a section name is its own length, without the padding in front of it.
TEST(TavixaLayout, SectionLengthLeavesOutThePaddingBeforeTheSection) {
    TempDir dir;
    const std::string source = line("P", "CSECT") + line("", "DC", "C'ABC'") + line("Q", "CSECT") +
                               line("", "DC", "AL1(L'P,L'Q)") + line("", "DC", "A(Q)") + line("", "END");
    const Assembly a = assemble(dir, "PADDED", source);
    expectWellFormed(a);
    EXPECT_EQ(imageBytes(a.asmo, 8, 6), (std::vector<uint8_t>{3, 6, 0, 0, 0, 8}));
    EXPECT_EQ(a.asmo.programSize->size, 14u);
}

TEST(TavixaLayout, ZeroDuplicationAfterStorageOfTheSameStatementAlignsInsideIt) {
    TempDir dir;
    const std::string source = line("P", "CSECT") + line("", "BR", "14") + line("X", "DS", "C,0F,F") +
                               line("Y", "DS", "C") + line("Z", "DS", "0F,C") + line("", "DC", "C'A',0F'0',C'B'") +
                               line("W", "DS", "C") + line("", "END");
    const Assembly a = assemble(dir, "INNER", source);
    expectWellFormed(a);
    // X keeps its first byte at 2; its word starts at 4.
    EXPECT_EQ(labelLocation(a.asmo, "(INNER)X"), 2);
    EXPECT_EQ(labelLocation(a.asmo, "(INNER)Y"), 8);
    EXPECT_EQ(labelLocation(a.asmo, "(INNER)Z"), 12);
    EXPECT_EQ(imageBytes(a.asmo, 13, 4), (std::vector<uint8_t>{0x41, 0, 0, 0x42}));
    EXPECT_EQ(labelLocation(a.asmo, "(INNER)W"), 17);
    EXPECT_EQ(a.asmo.programSize->size, 18u);
}

TEST(TavixaLayout, OrgBackwardKeepsTheHighestLocationInControlSectionsButNotInDummySections) {
    TempDir dir;
    const std::string source = line("P", "CSECT") + line("", "DC", "AL1(L'D)") + line("", "DC", "AL1(L'P)") +
                               line("", "DS", "CL6") + line("", "ORG", "P+2") + line("X", "DS", "C") +
                               line("D", "DSECT") + line("", "DS", "CL8") + line("", "ORG", "D+2") +
                               line("", "DS", "C") + line("", "END");
    const Assembly a = assemble(dir, "ORGBACK", source);
    expectWellFormed(a);
    EXPECT_EQ(labelLocation(a.asmo, "(ORGBACK)X"), 2);
    // The control section keeps its highest location (8); the dummy section's length
    // is where its location counter ended (3).
    ASSERT_TRUE(a.asmo.programSize.has_value());
    EXPECT_EQ(a.asmo.programSize->size, 8u);
    EXPECT_EQ(imageBytes(a.asmo, 0, 2), (std::vector<uint8_t>{3, 8}));
}

TEST(TavixaLayout, OrgBeforeTheSectionStartIsAnError) {
    TempDir dir;
    const std::string source = line("P", "CSECT") + line("", "BR", "14") + line("Q", "CSECT") +
                               line("", "DS", "CL4") + line("", "ORG", "P") + line("", "END");
    const Assembly a = assemble(dir, "ORGLOW", source);
    EXPECT_EQ(a.run.status, 255);
    EXPECT_NE(a.run.err.find("line 5: TAVIXE2002 [E]"), std::string::npos) << a.run.err;
    EXPECT_FALSE(a.objectWritten);
}

TEST(TavixaLayout, LocationCountersAreJoinedInTheOrderFirstNamedAndLiteralsComeLast) {
    TempDir dir;
    const Assembly a = assembleFixture(dir, "loctr", {"-g"});
    expectWellFormed(a);
    const LabelAt expected[] = {{"A1", 0}, {"A2", 2}, {"B1", 8}, {"B2", 10}};
    for (const LabelAt& label : expected) {
        EXPECT_EQ(labelLocation(a.asmo, std::string("(loctr)") + label.label), label.location) << label.label;
    }
    // The pending literal follows every statement of its section.
    EXPECT_EQ(debugLocation(a.asmo, 8, "DC"), 12);
    EXPECT_EQ(imageBytes(a.asmo, 4, 4), (std::vector<uint8_t>{0x58, 0x40, 0xF0, 0x0C}));
    EXPECT_EQ(imageBytes(a.asmo, 12, 4), (std::vector<uint8_t>{0, 0, 0, 7}));
    // Literal constants get no label record.
    for (const AsmoLabel& label : a.asmo.labels) {
        EXPECT_EQ(label.text.find('='), std::string::npos) << label.text;
    }
}

TEST(TavixaLayout, LiteralPoolAtLtorgIsNotAligned) {
    TempDir dir;
    const Assembly a = assembleFixture(dir, "ltorg", {"-g"});
    expectWellFormed(a);
    EXPECT_EQ(debugLocation(a.asmo, 3, "DC"), 5);
    EXPECT_EQ(imageBytes(a.asmo, 0, 4), (std::vector<uint8_t>{0x58, 0x10, 0xF0, 0x05}));
    EXPECT_EQ(imageBytes(a.asmo, 5, 4), (std::vector<uint8_t>{0, 0, 0, 1}));
    EXPECT_EQ(labelLocation(a.asmo, "(ltorg)X"), 9);
}

TEST(TavixaLayout, DuplicationFactorRepeatsTheWholeValueList) {
    TempDir dir;
    const Assembly a = assembleFixture(dir, "dup");
    expectWellFormed(a);
    EXPECT_EQ(labelLocation(a.asmo, "(dup)X"), 16);
    EXPECT_EQ(labelLocation(a.asmo, "(dup)Y"), 23);
    EXPECT_EQ(labelLocation(a.asmo, "(dup)Z"), 32);
    EXPECT_EQ(imageBytes(a.asmo, 0, 16),
              (std::vector<uint8_t>{0, 0, 0, 1, 0, 0, 0, 2, 0, 0, 0, 1, 0, 0, 0, 2}));
    EXPECT_EQ(imageBytes(a.asmo, 17, 6), (std::vector<uint8_t>{1, 2, 3, 1, 2, 3}));
    EXPECT_EQ(imageBytes(a.asmo, 24, 8), (std::vector<uint8_t>{0, 0, 0, 1, 0, 2, 0, 3}));
}

// A duplication factor or length modifier is evaluated when the layout reaches its
// statement, "*" being the statement's location; symbols defined later serve when their
// values need no location the layout has not reached yet.
TEST(TavixaLayout, ModifiersWrittenWithTheLocationCounterAndLaterConstants) {
    TempDir dir;
    const Assembly a =
        assemble(dir, "PAD",
                 line("PAD", "CSECT") + line("MSG", "DC", "C'AB'") + line("", "DC", "(MSG+5-*)C'-'") +
                     line("", "DS", "(MSG+8-*)X") + line("", "DC", "CL(MSG+10-*)'C'") + line("", "DC", "(N)X'01'") +
                     line("", "DC", "(L'LATER)C'='") + line("LATER", "DC", "CL3' '") + line("N", "EQU", "2") +
                     line("", "END"));
    expectWellFormed(a);
    EXPECT_EQ(a.run.out.find(": -"), std::string::npos) << a.run.out;
    const std::string expected = std::string("AB---") + std::string(3, '\0') + "C " + "\x01\x01" + "===" + "   ";
    EXPECT_EQ(imageBytes(a.asmo, 0, expected.size()), std::vector<uint8_t>(expected.begin(), expected.end()));
}

// A modifier that cannot be evaluated is reported once, on its line, with nothing else
// printed; no object file is written.
TEST(TavixaLayout, ModifierThatCannotBeEvaluatedIsReportedOnce) {
    const struct {
        const char* name;
        std::string statements; // from line 2
        int line;
        int number;
        const char* detail;
    } cases[] = {
        {"forward end", line("", "DC", "(END-*)X'00'") + line("END", "DC", "X'FF'"), 2, 2002,
         "DUPLICATION FACTOR NEEDS THE LOCATION OF END, WHICH IS LAID OUT AFTER IT"},
        {"later equ of the location counter", line("", "DS", "(LEN)C") + line("LEN", "EQU", "*-P"), 2, 2002,
         "DUPLICATION FACTOR NEEDS THE LOCATION OF LEN, WHICH IS LAID OUT AFTER IT"},
        {"later length", line("", "DC", "CL(B-*)'X'") + line("B", "DC", "C'B'"), 2, 2002,
         "LENGTH MODIFIER NEEDS THE LOCATION OF B, WHICH IS LAID OUT AFTER IT"},
        {"two addresses", line("A", "DC", "C'A'") + line("", "DC", "(A+A)C'-'"), 3, 2002,
         "DUPLICATION FACTOR IS NOT AN ABSOLUTE VALUE"},
        {"an address", line("", "DC", "CL(*)'A'"), 2, 2002, "LENGTH MODIFIER IS NOT AN ABSOLUTE VALUE"},
        {"undefined", line("", "DS", "(NOSUCH)C"), 2, 2005, "NOSUCH"},
        {"in a dummy section", line("D", "DSECT") + line("", "DS", "(E-*)C") + line("E", "DS", "C"), 3, 2002,
         "DUPLICATION FACTOR NEEDS THE LOCATION OF E, WHICH IS LAID OUT AFTER IT"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const Assembly a = assemble(line("P", "CSECT") + c.statements + line("", "END"));
        EXPECT_EQ(a.run.status, 255);
        EXPECT_FALSE(a.objectWritten);
        EXPECT_TRUE(a.reported(c.line, c.number, c.detail)) << a.run.err;
        EXPECT_EQ(occurrences(a.run.err, "TAVIXE"), 1u) << a.run.err;
        EXPECT_EQ(a.run.out.find(": -"), std::string::npos) << a.run.out;
    }
}

TEST(TavixaLayout, DummySectionsAreNotAlignedNorTranslatedAndSectionLengthsAreKnown) {
    TempDir dir;
    const Assembly a = assembleFixture(dir, "dsect", {"-g"});
    expectWellFormed(a);
    // L'D: 3 + 2 with no alignment in the dummy section; L'P: the control section's length.
    EXPECT_EQ(imageBytes(a.asmo, 0, 4), (std::vector<uint8_t>{0x07, 0xFE, 5, 4}));
    for (const AsmoLabel& label : a.asmo.labels) {
        EXPECT_EQ(label.text.rfind("(dsect)D", 0), std::string::npos) << label.text;
    }
    // Of the dummy section only USING is translated.
    std::vector<int32_t> lines;
    for (const AsmoDebugInfo& info : a.asmo.debugInfos) {
        lines.push_back(info.line);
    }
    EXPECT_EQ(lines, (std::vector<int32_t>{1, 2, 3, 4, 6, 10}));
}

TEST(TavixaLayout, CommonSectionsReserveStorageOnly) {
    TempDir dir;
    const std::string common = line("P", "CSECT") + line("", "BR", "14") + line("C", "COM") +
                               line("C1", "DS", "F") + line("C2", "DS", "CL3");
    const Assembly ok = assemble(dir, "COMOK", common + line("", "END"));
    expectWellFormed(ok);
    EXPECT_EQ(ok.asmo.programSize->size, 2u);
    EXPECT_EQ(labelLocation(ok.asmo, "(COMOK)C1"), -1);

    const Assembly bad = assemble(dir, "COMBAD", common + line("C3", "LR", "1,1") + line("", "END"));
    EXPECT_EQ(bad.run.status, 255);
    EXPECT_NE(bad.run.err.find("line 6: TAVIXE2000 [S] NOT SUPPORTED INSTRUCTION. LR IN COMMON SECTION"),
              std::string::npos)
        << bad.run.err;
    EXPECT_FALSE(bad.objectWritten);
}

TEST(TavixaLayout, InvalidStorageInADummySectionIsReported) {
    struct Case {
        const char* operand;
        const char* message;
    };
    const Case cases[] = {
        {"(0-2)F", "line 4: TAVIXE2002 [E] OPERAND HAVE INVALID EXPRESSION. NEGATIVE DUPLICATION FACTOR\n"},
        {"XL(0-1)", "line 4: TAVIXE2021 [E] LENGTH MODIFIER MUST BE POSITIVE VALUE.\n"},
        {"3XL(X'7FFFFFFFFFFFFFFF')",
         "line 4: TAVIXE2002 [E] OPERAND HAVE INVALID EXPRESSION. STORAGE OF OPERAND EXCEEDS 134217728 BYTES\n"},
    };
    for (const Case& c : cases) {
        TempDir dir;
        const std::string source = line("P", "CSECT") + line("", "BR", "14") + line("D", "DSECT") +
                                   line("", "DS", c.operand) + line("", "END");
        const Assembly a = assemble(dir, "BADDS", source);
        EXPECT_EQ(a.run.status, 255) << c.operand;
        EXPECT_NE(a.run.err.find(c.message), std::string::npos) << c.operand << "\n" << a.run.err;
        EXPECT_FALSE(a.objectWritten) << c.operand;
    }
}

} // namespace
} // namespace tavix::test
