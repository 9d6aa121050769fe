// Sections, entries, external symbols, AMODE and RMODE, PUNCH, EQU, ORG, literal pools.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "AssembleHarness.h"

namespace tavix::test {
namespace {

// Gives each entry as name@location in decimal, in the order of the object, so that one comparison
// checks names, places and order.
std::vector<std::string> entries(const Assembly& assembly) {
    std::vector<std::string> texts;
    for (const AsmoEntry& entry : assembly.asmo.entries) {
        texts.push_back(entry.name + "@" + std::to_string(entry.location));
    }
    return texts;
}

// The size follows the plus sign, which separates an EXTRN record ("SUB@4+0") from a constant that
// receives an address ("SUB@4+4").
std::vector<std::string> externals(const Assembly& assembly) {
    std::vector<std::string> texts;
    for (const AsmoExternalSymbol& external : assembly.asmo.externals) {
        texts.push_back(external.name + "@" + std::to_string(external.location) + "+" +
                        std::to_string(external.size));
    }
    return texts;
}

TEST(Sections, EntryRecords) {
    // Both parts of A are laid out together before B: F'1' at 0 and F'4' at 4, which puts B and X
    // at 8 and Y at 10. The sections are entered first, then the ENTRY operands in the order
    // written, Y before X.
    const Assembly assembly = assemble(statement("A", "CSECT") + statement("", "DC", "F'1'") +
                                       statement("B", "CSECT") + statement("X", "DC", "H'2'") +
                                       statement("Y", "DC", "H'3'") + statement("A", "CSECT") +
                                       statement("", "DC", "F'4'") + statement("", "ENTRY", "Y,X") +
                                       statement("", "ENTRY", "A") + statement("", "END"));
    ASSERT_EQ(assembly.run.status, 0) << assembly.run.err;
    // A resumed later keeps its first entry; ENTRY enters each of its operands, and a
    // section's own name is not entered twice.
    EXPECT_EQ(entries(assembly), (std::vector<std::string>{"A@0", "B@8", "Y@10", "X@8"}));
}

// Every operand of ENTRY is checked: a later one that labels nothing is named, and the
// operands before it are still entered.
TEST(Sections, EachEntryOperandIsChecked) {
    const Assembly assembly = assembleBody({statement("E1", "DC", "F'1'"), statement("E2", "DC", "F'2'"),
                                            statement("", "ENTRY", "E1,E2,NOWHERE")});
    EXPECT_EQ(assembly.run.status, 255);
    EXPECT_TRUE(assembly.reported(4, 2005, "NOWHERE")) << assembly.run.err;
}

TEST(Sections, StartIsACsect) {
    // START stands in place of CSECT here, so the source is built in full instead of through
    // assembleBody.
    const Assembly assembly = assemble(statement("PGM", "START") + statement("", "DC", "F'1'") + statement("", "END"));
    ASSERT_EQ(assembly.run.status, 0) << assembly.run.err;
    EXPECT_EQ(entries(assembly), (std::vector<std::string>{"PGM@0"}));
}

TEST(Sections, EntryOfAnUndefinedName) {
    const Assembly assembly = assembleBody({statement("", "ENTRY", "NOWHERE")});
    EXPECT_EQ(assembly.run.status, 255);
    EXPECT_TRUE(assembly.reported(2, 2005, "NOWHERE")) << assembly.run.err;
}

// EXTRN reserves nothing: its record makes the loader load the program and store nothing,
// so the constant at the EXTRN's location keeps its value.
TEST(Symbols, ExtrnRecordsStoreNothing) {
    // EXTRN stands at location 4, where F'9' is placed as well. Naming SUB twice gives two records
    // of size 0, and WXTRN gives none.
    const Assembly assembly = assembleBody({statement("", "DC", "F'7'"), statement("", "EXTRN", "SUB,SUB"),
                                            statement("", "DC", "F'9'"), statement("", "WXTRN", "WEAK")});
    ASSERT_EQ(assembly.run.status, 0) << assembly.run.err;
    EXPECT_EQ(externals(assembly), (std::vector<std::string>{"SUB@4+0", "SUB@4+0"}));
    // Eight bytes in all show that neither statement takes up space and that F'9' is intact.
    EXPECT_EQ(hexText(assembly.asmo.image), "00 00 00 07 00 00 00 09");
}

TEST(Symbols, ExtrnOfAModuleSymbolOrAnExpression) {
    const Assembly defined = assembleBody({statement("X", "DC", "F'7'"), statement("", "EXTRN", "X")});
    EXPECT_EQ(defined.run.status, 255);
    EXPECT_TRUE(defined.reported(3, 2016, "X")) << defined.run.err;

    const Assembly number = assembleBody({statement("", "EXTRN", "5")});
    EXPECT_EQ(number.run.status, 255);
    EXPECT_TRUE(number.reported(2, 2002, "5")) << number.run.err;
}

// Statements placed before the CSECT and the codes expected in the option record. The cases show 1
// for 31 and 3 for ANY in both fields, 3 for AMODE 64, and 0 for RMODE 24 or when no statement
// sets the mode.
struct ModeCase {
    std::vector<std::string> lines;
    int amode;
    int rmode;
};

TEST(Modes, FirstAmodeAndRmodeSetTheOptionRecord) {
    // Where a statement is repeated, the two values have different codes, so the result shows
    // which one counted: AMODE 31 followed by 24 gives 1, not 0.
    const std::vector<ModeCase> cases{
        {{}, 0, 0},
        {{statement("", "AMODE", "31"), statement("", "AMODE", "24")}, 1, 0},
        {{statement("", "AMODE", "64"), statement("", "RMODE", "ANY")}, 3, 3},
        {{statement("", "AMODE", "ANY"), statement("", "RMODE", "24")}, 3, 0},
        {{statement("", "RMODE", "31"), statement("", "RMODE", "ANY")}, 0, 1},
    };
    for (const ModeCase& c : cases) {
        std::string source;
        for (const std::string& line : c.lines) {
            source += line; // before the first section: still translated
        }
        const Assembly assembly = assemble(source + statement("PGM", "CSECT") + statement("", "END"));
        ASSERT_EQ(assembly.run.status, 0) << assembly.run.err;
        // The size is asserted first because the lines below index the first record.
        ASSERT_EQ(assembly.asmo.options.size(), 1u);
        EXPECT_EQ(assembly.asmo.options[0].amode, c.amode) << source;
        EXPECT_EQ(assembly.asmo.options[0].rmode, c.rmode) << source;
    }
}

TEST(Punch, EachStatementWritesOneLine) {
    const Assembly assembly = assembleBody({statement("", "PUNCH", "' ENTRY PGM'"), statement("", "DC", "F'1'"),
                                            statement("", "PUNCH", "'IT''S'")});
    ASSERT_EQ(assembly.run.status, 0) << assembly.run.err;
    // The text is written as given, with its leading blank, and a doubled apostrophe becomes one.
    // The constant between the two PUNCH statements leaves no trace in the file.
    EXPECT_EQ(assembly.dir->read("PGM.punch"), " ENTRY PGM\nIT'S\n");

    const Assembly none = assembleBody({statement("", "DC", "F'1'")});
    ASSERT_EQ(none.run.status, 0);
    // The file is created only for a module that punches something, so its absence is the expected
    // result here.
    EXPECT_FALSE(none.dir->exists("PGM.punch"));
}

TEST(Punch, EmptyText) {
    const Assembly assembly = assembleBody({statement("", "PUNCH", "''")});
    EXPECT_EQ(assembly.run.status, 255);
    EXPECT_TRUE(assembly.reported(2, 2015, "PUNCH")) << assembly.run.err;
}

TEST(Punch, FileThatCannotBeOpenedFailsTheRun) {
    TempDir dir;
    // A directory with the name of the punch file makes opening it for writing fail, whatever
    // permissions the user running the test has.
    std::filesystem::create_directory(dir.path() / "PGM.punch");
    const RunResult run =
        assemble(dir, "PGM", statement("PGM", "CSECT") + statement("", "PUNCH", "'X'") + statement("", "END")).run;
    EXPECT_EQ(run.status, 255);
    EXPECT_NE(run.err.find("PGM.punch"), std::string::npos) << run.err;
    // The success message must be missing too, since a run that printed it and then failed would
    // contradict itself.
    EXPECT_EQ(run.out.find("assembly success"), std::string::npos) << run.out;
}

TEST(Equ, LengthOperandAndSectionLength) {
    // A lies at 0 with length 4. X is A+4 = 4 with an explicit length of 8, and T is the plain
    // number 5 with length 2. The constant starts at 4, so the section ends at 22, which is X'16'
    // in the fourth word.
    const Assembly assembly = assembleBody({
        statement("A", "DC", "F'1'"),
        statement("X", "EQU", "A+4,8"),
        statement("T", "EQU", "5,2,C'F'"),
        statement("", "DC", "A(L'X,X,L'A,L'PGM),AL1(T,L'T)"),
    });
    ASSERT_EQ(assembly.run.status, 0) << assembly.run.err;
    // L' of the section name is the section's length: 4 + 16 + 2 bytes.
    EXPECT_EQ(hexText(assembly.bytes(4, 18)), "00 00 00 08 00 00 00 04 00 00 00 04 00 00 00 16 05 02");
    // Of the operands only X is an address; lengths and T are plain numbers. X is the second word
    // of the constant at 4, hence location 8.
    ASSERT_EQ(assembly.asmo.relocations.size(), 1u);
    EXPECT_EQ(assembly.asmo.relocations[0].location, 8);
}

TEST(Org, LaterBytesWinAndOrgReturnsToTheHighestLocation) {
    // The first ORG goes back to 0, so X'FF' replaces the first byte of 00 00 00 01. ORG without
    // an operand returns to 4, the highest location reached, and not to 1 behind the X'FF', so
    // X'EE' follows the whole word.
    const Assembly assembly = assembleBody({
        statement("A", "DC", "F'1'"),
        statement("", "ORG", "A"),
        statement("", "DC", "X'FF'"),
        statement("", "ORG"),
        statement("", "DC", "X'EE'"),
    });
    ASSERT_EQ(assembly.run.status, 0) << assembly.run.err;
    EXPECT_EQ(hexText(assembly.asmo.image), "FF 00 00 01 EE");
}

TEST(LiteralPools, PlacedByLtorgAndAtTheEnd) {
    // The first L takes 0 to 3 and its literal goes to 4 at LTORG. That empties the pool, so the
    // same literal used afterwards is placed a second time. The other two L instructions fill 8 to
    // 15, and CNOP adds nothing because 16 is already a multiple of 4.
    const Assembly assembly = assembleBody({
        statement("", "USING", "PGM,12"),
        statement("", "L", "1,=F'5'"),
        statement("", "LTORG"),
        statement("", "L", "2,=F'5'"),
        statement("", "L", "3,=H'6'"),
        statement("", "CNOP", "0,4"),
        statement("", "DC", "X'FF'"),
    });
    ASSERT_EQ(assembly.run.status, 0) << assembly.run.err;
    std::vector<std::string> literals;
    for (const AsmoSymbol& symbol : assembly.asmo.symbols) {
        literals.push_back(symbol.name + "@" + std::to_string(symbol.location));
    }
    // The pool after LTORG; the literals pending at the end follow the section's last
    // statement (X'FF' at 16). The second =F'5' shares the first one's name and so its
    // record.
    EXPECT_EQ(literals, (std::vector<std::string>{"=F'5'@4", "@16", "=H'6'@21"}));
    EXPECT_EQ(hexText(assembly.bytes(4, 4)), "00 00 00 05");
    // The pending literals follow X'FF' directly, without padding: the fullword at 17 and the
    // halfword at 21.
    EXPECT_EQ(hexText(assembly.bytes(16, 7)), "FF 00 00 00 05 00 06");
}

} // namespace
} // namespace tavix::test

namespace tavix::test {
namespace {

// A small program with every kind of record this family makes, read back with the
// object reader.
// A label on LTORG names the start of its pool: the pool follows the LTORG statement.
TEST(LiteralPools, LabelOnLtorgIsThePoolStart) {
    // L takes 0 to 3, so POOL is 4 and the literal fills 4 to 7. The constant at 8 then holds 4,
    // the address of the pool. The -g option is needed for the debug records checked below.
    const Assembly assembly =
        assemble(statement("PGM", "CSECT") + statement("", "USING", "PGM,12") + statement("", "L", "1,=F'5'") +
                     statement("POOL", "LTORG") + statement("", "DC", "A(POOL)") + statement("", "END"),
                 {"-g"});
    ASSERT_EQ(assembly.run.status, 0) << assembly.run.err;
    std::vector<std::string> records;
    for (const AsmoSymbol& symbol : assembly.asmo.symbols) {
        records.push_back(symbol.name + "@" + std::to_string(symbol.location));
    }
    EXPECT_EQ(records, (std::vector<std::string>{"=F'5'@4", "@8"}));
    EXPECT_EQ(hexText(assembly.bytes(4, 8)), "00 00 00 05 00 00 00 04");
    std::vector<std::string> order;
    for (const AsmoDebugInfo& info : assembly.asmo.debugInfos) {
        order.push_back(std::to_string(info.line) + ":" + info.opcode + "@" + std::to_string(info.location));
    }
    EXPECT_EQ(order, (std::vector<std::string>{"1:CSECT@0", "2:USING@0", "3:L@0", "4:LTORG@4", "3:DC@4",
                                               "5:DC@8", "6:END@12"}));
}

TEST(WholeProgram, RecordsOfEveryKind) {
    // The directory is declared here because the punch file is read from it at the end of the
    // test.
    TempDir dir;
    const Assembly assembly = assemble(dir, "PAYROLL", readFile(fixture("asm_data/records.asmi")));
    ASSERT_EQ(assembly.run.status, 0) << assembly.run.out << assembly.run.err;
    const AsmoObject& object = assembly.asmo;
    EXPECT_TRUE(object.problems.empty()) << object.problems.front();

    ASSERT_EQ(object.options.size(), 1u);
    // In the codes of the Modes test these are AMODE 31 and RMODE ANY.
    EXPECT_EQ(object.options[0].amode, 1);
    EXPECT_EQ(object.options[0].rmode, 3);

    // COMPUTE at 0, V at 0, RATES at 4 (16 bytes), RATE1 at 20 (2: the point is no digit
    // of the implicit length), RATE2 at 22 (1), TABLE at 23 (16), S at 39, CCW at 41.
    ASSERT_EQ(object.entries.size(), 2u);
    EXPECT_EQ(object.entries[0].name, "PAYROLL");
    EXPECT_EQ(object.entries[1].name, "COMPUTE");
    EXPECT_EQ(object.entries[1].location, 0);

    // TAXCALC has two records: one of size 0 that stores nothing, and one of size 4 for the V
    // constant at 0.
    ASSERT_EQ(object.externals.size(), 2u);
    EXPECT_EQ(object.externals[0].name, "TAXCALC");
    EXPECT_EQ(object.externals[0].size, 0);
    EXPECT_EQ(object.externals[1].name, "TAXCALC");
    EXPECT_EQ(object.externals[1].location, 0);
    EXPECT_EQ(object.externals[1].size, 4);

    std::vector<std::string> relocations;
    for (const AsmoRelocation& r : object.relocations) {
        relocations.push_back(std::to_string(r.location) + "/" + std::to_string(r.elemSize) + "x" +
                              std::to_string(r.count) + "'" + r.section + "'");
    }
    // The first four are the words of 2A(RATE1,RATE2), whose values alternate between 20 and 22
    // and so cannot share a record. The last is the 3-byte address inside the CCW, one byte after
    // its start at 41 because the command code comes first.
    EXPECT_EQ(relocations, (std::vector<std::string>{"4/4x1' '", "8/4x1' '", "12/4x1' '", "16/4x1' '",
                                                     "42/3x1'PAYROLL'"}));

    std::vector<uint8_t> image(object.image.begin(), object.image.end());
    // A packed number ends in its sign, C for plus and D for minus, so 12.5 is 12 5C and -7 is 7D.
    // S(TABLE) is register 12 with displacement 23, X'017'. The CCW holds command 02, the address
    // 23 of TABLE in three bytes, flags 20, a zero byte and the count 16.
    EXPECT_EQ(hexText(image), "00 00 00 00 "                                  // V(TAXCALC)
                              "00 00 00 14 00 00 00 16 00 00 00 14 00 00 00 16 " // 2A(RATE1,RATE2)
                              "12 5C 7D "                                     // P'12.5', P'-7'
                              "00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 " // DS 4F
                              "C0 17 "                                        // S(TABLE)
                              "02 00 00 17 20 00 00 10");                     // CCW
    // The file takes its name from the module, PAYROLL, while the punched text names the entry
    // COMPUTE.
    EXPECT_EQ(dir.read("PAYROLL.punch"), " ENTRY COMPUTE\n");
}

} // namespace
} // namespace tavix::test
