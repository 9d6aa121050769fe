// USING, DROP, PUSH and POP, observed through the base and displacement that S constants
// receive from the USING table in force where they stand.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "AssembleHarness.h"

namespace tavix::test {
namespace {

// The bytes of the DC statements named R1, R2, ... in order (their symbol records).
std::vector<std::string> results(const Assembly& assembly) {
    std::vector<std::string> texts;
    for (const AsmoSymbol& symbol : assembly.object.symbols) {
        if (symbol.name.size() == 2 && symbol.name[0] == 'R') {
            texts.push_back(hexText(assembly.bytes(symbol.location, symbol.size)));
        }
    }
    return texts;
}

struct UsingCase {
    std::string name;
    std::vector<std::string> lines;
    std::vector<std::string> expected; // bytes of R1, R2, ...
};

TEST(Using, BaseRegisterChoice) {
    const std::vector<UsingCase> cases{
        {"location counter as base",
         {statement("", "DC", "H'0'"), statement("", "USING", "*,12"), statement("", "DS", "XL254"),
          statement("X", "DC", "H'0'"), statement("R1", "DC", "S(X)")},
         {"C0 FE"}},
        {"each further register covers the next 4096 bytes",
         {statement("", "USING", "PGM,12,11"), statement("", "DS", "XL4112"), statement("X", "DC", "H'0'"),
          statement("R1", "DC", "S(X)"), statement("R2", "DC", "S(PGM+4095)")},
         {"B0 10", "CF FF"}},
        {"least displacement wins, then the higher register",
         {statement("", "USING", "PGM,11"), statement("", "USING", "PGM,12"), statement("", "USING", "X,10"),
          statement("", "DS", "XL256"), statement("X", "DC", "H'0'"), statement("R1", "DC", "S(X)"),
          statement("R2", "DC", "S(PGM+50)")},
         {"A0 00", "C0 32"}},
        {"a second USING of a register replaces its range",
         {statement("", "USING", "PGM,12"), statement("", "USING", "PGM+16,12"), statement("", "DS", "XL32"),
          statement("R1", "DC", "S(PGM+20)")},
         {"C0 04"}},
        {"DROP empties a register, another still serves",
         {statement("", "USING", "PGM,12"), statement("", "USING", "PGM,3"), statement("", "DROP", "12"),
          statement("R1", "DC", "S(PGM+8)")},
         {"30 08"}},
        {"PUSH saves the table that POP restores",
         {statement("", "USING", "PGM,12"), statement("", "PUSH", "USING"), statement("", "DROP", "12"),
          statement("", "USING", "PGM,10"), statement("R1", "DC", "S(PGM+8)"), statement("", "POP", "USING"),
          statement("R2", "DC", "S(PGM+8)")},
         {"A0 08", "C0 08"}},
        {"POP without PUSH keeps the table",
         {statement("", "USING", "PGM,12"), statement("", "POP", "USING"), statement("R1", "DC", "S(PGM+8)")},
         {"C0 08"}},
        {"PUSH and POP ignore other operands",
         {statement("", "USING", "PGM,12"), statement("", "PUSH", "PRINT,USING"), statement("", "DROP", "12"),
          statement("", "POP", "PRINT,USING"), statement("R1", "DC", "S(PGM+8)")},
         {"C0 08"}},
        {"dependent USING of a dummy section takes the register of its anchor",
         {statement("", "USING", "PGM,9"), statement("", "DS", "XL16"), statement("FIELD", "DC", "XL16'00'"),
          statement("", "USING", "MAP,FIELD"), statement("R1", "DC", "S(MAPF)"), statement("MAP", "DSECT"),
          statement("", "DS", "XL8"), statement("MAPF", "DS", "F")},
         {"90 08"}},
        {"a USING written in a dummy section is in force after it",
         {statement("", "USING", "PGM,12"), statement("MAP", "DSECT"), statement("", "USING", "MAP,5"),
          statement("", "DS", "XL8"), statement("MAPF", "DS", "F"), statement("PGM", "CSECT"),
          statement("R1", "DC", "S(MAPF)"), statement("R2", "DC", "S(PGM+2)")},
         {"50 08", "C0 02"}},
    };
    for (const UsingCase& c : cases) {
        SCOPED_TRACE(c.name);
        const Assembly assembly = assembleBody(c.lines);
        ASSERT_EQ(assembly.run.status, 0) << assembly.run.err;
        EXPECT_EQ(results(assembly), c.expected);
    }
}

TEST(Using, PopWithoutPushPrintsItsLine) {
    const Assembly assembly = assembleBody({statement("", "POP", "USING")});
    EXPECT_EQ(assembly.run.status, 0);
    EXPECT_NE(assembly.run.out.find("TAVIX: POP USING exceeds PUSH USING count\n"), std::string::npos);
}

TEST(Using, DropWithoutOperandsAlsoEmptiesSavedTables) {
    const Assembly assembly = assembleBody({statement("", "USING", "PGM,12"), statement("", "PUSH", "USING"),
                                            statement("", "DROP"), statement("", "POP", "USING"),
                                            statement("R1", "DC", "S(PGM+8)")});
    EXPECT_EQ(assembly.run.status, 255);
    EXPECT_TRUE(assembly.reported(6, 2003, "PGM")) << assembly.run.err;
}

struct UsingFailure {
    std::vector<std::string> lines; // the failing statement is the last one
    int message;
    std::string detail;
};

TEST(Using, RefusedStatementsAreReported) {
    const std::vector<UsingFailure> cases{
        {{statement("", "USING", "0,12")}, 2007, "USING"},
        {{statement("", "USING", "PGM")}, 2007, "USING"},
        {{statement("", "USING", "(PGM,PGM+4096),12")}, 2007, "USING"},
        {{statement("", "DC", "F'0'"), statement("", "USING", "PGM,PGM")}, 2007, "USING"},
        {{statement("", "USING", "PGM,16")}, 2012, "16"},
        {{statement("", "USING", "PGM,268")}, 2012, "268"},
        {{statement("", "USING", "PGM,0-1")}, 2012, "-1"},
        {{statement("", "DROP", "16")}, 2012, "16"},
        {{statement("", "DROP", "268")}, 2012, "268"},
        {{statement("", "DROP", "PGM")}, 2002, "DROP"},
        {{statement("", "DROP", "5+7")}, 2002, "DROP"},
        {{statement("N", "USING", "PGM,12"), statement("", "DROP", "N")}, 2007, "DROP"},
    };
    for (const UsingFailure& c : cases) {
        const Assembly assembly = assembleBody(c.lines);
        const int line = static_cast<int>(c.lines.size()) + 1;
        EXPECT_EQ(assembly.run.status, 255) << c.lines.back();
        EXPECT_FALSE(assembly.objectWritten) << c.lines.back();
        EXPECT_TRUE(assembly.reported(line, c.message, c.detail)) << c.lines.back() << assembly.run.err;
    }
}

} // namespace
} // namespace tavix::test
