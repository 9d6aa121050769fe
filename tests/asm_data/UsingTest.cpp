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
    // A record counts when its name is exactly two characters long and starts with R, so labels
    // such as X or MAPF are skipped and a result named R10 would be missed. The texts follow the
    // order of the symbol records, so cases define R1 before R2.
    std::vector<std::string> texts;
    for (const AsmoSymbol& symbol : assembly.asmo.symbols) {
        if (symbol.name.size() == 2 && symbol.name[0] == 'R') {
            texts.push_back(hexText(assembly.bytes(symbol.location, symbol.size)));
        }
    }
    return texts;
}

// The message number and detail go to Assembly::reported together with a line computed from the
// number of lines, which is why the failing statement has to stand last.
struct UsingFailure {
    std::vector<std::string> lines; // the failing statement is the last one
    int message;
    std::string detail;
};

// An S constant is two bytes: the first half byte is the base register and the other three are the
// displacement, so "C0 FE" means register 12 with displacement 254.
struct UsingCase {
    std::string name;
    std::vector<std::string> lines;
    std::vector<std::string> expected; // bytes of R1, R2, ...
};

// In the first case the halfword puts the USING at location 2 and the 254 reserved bytes put X at
// 256, so the displacement is 256 - 2 = 254, or FE. With registers 12 and 11, X at 4112 lies
// beyond the 4096 bytes of register 12 and becomes 4112 - 4096 = 16 from register 11. In the third
// case X is at displacement 0 from register 10, while PGM+50 is equally far from 11 and 12, and
// the tie goes to 12.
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
        {"a USING written in a dummy section is in force after it",
         {statement("", "USING", "PGM,12"), statement("MAP", "DSECT"), statement("", "USING", "MAP,5"),
          statement("", "DS", "XL8"), statement("MAPF", "DS", "F"), statement("PGM", "CSECT"),
          statement("R1", "DC", "S(MAPF)"), statement("R2", "DC", "S(PGM+2)")},
         {"50 08", "C0 02"}},
    };
    for (const UsingCase& c : cases) {
        SCOPED_TRACE(c.name);
        const Assembly assembly = assembleBody(c.lines);
        // A case that does not assemble ends the whole test here, so the cases after it are not
        // run.
        ASSERT_EQ(assembly.run.status, 0) << assembly.run.err;
        EXPECT_EQ(results(assembly), c.expected);
    }
}

// Dependent USINGs: PGM is based on register 9; FIELD lies at PGM+16 and OUTF at PGM+32;
// MAPF is MAP+8 and M2F is MAP2+4. A dependent USING maps its dummy section onto an
// address that register 9 covers, so MAP+x is reached as 9 with displacement anchor+x.
std::vector<std::string> dependentProgram(const std::vector<std::string>& lines) {
    // These statements fill 48 bytes, so the first given line that takes storage starts at
    // location 48 of PGM.
    std::vector<std::string> program{statement("", "USING", "PGM,9"), statement("", "DS", "XL16"),
                                     statement("FIELD", "DC", "XL16'00'"), statement("OUTF", "DC", "XL16'00'")};
    program.insert(program.end(), lines.begin(), lines.end());
    // The dummy sections come last so that the given lines still belong to PGM and their line
    // numbers do not depend on this tail. A USING among those lines therefore names MAP or MAP2
    // before it is defined.
    for (const std::string& tail : {statement("MAP", "DSECT"), statement("", "DS", "XL8"), statement("MAPF", "DS", "F"),
                                    statement("MAP2", "DSECT"), statement("", "DS", "XL4"),
                                    statement("M2F", "DS", "F")}) {
        program.push_back(tail);
    }
    return program;
}

// Line number of the n-th line given to dependentProgram (from 1), after "PGM CSECT".
int dependentLine(size_t n) {
    return static_cast<int>(n) + 5;
}

// Displacements add the anchor's offset to the offset in the dummy section: MAPF through FIELD is
// 16 + 8 = 24 (18), and M2F through OUTF is 32 + 4 = 36 (24). Anchoring MAP2 on MAPF chains them,
// 24 + 4 = 28 (1C). With register 10 based at PGM+16, FIELD has displacement 0 there against 16
// from register 9, so MAPF becomes A0 08. MAP+4079 is the last address reached, as 16 + 4079 =
// 4095.
TEST(Using, DependentUsing) {
    const std::vector<UsingCase> cases{
        {"reached through the anchor's register, which still serves its own section",
         {statement("", "USING", "MAP,FIELD"), statement("R1", "DC", "S(MAPF)"), statement("R2", "DC", "S(PGM+2)")},
         {"90 18", "90 02"}},
        {"two dummy sections on one register",
         {statement("", "USING", "MAP,FIELD"), statement("", "USING", "MAP2,OUTF"), statement("R1", "DC", "S(MAPF)"),
          statement("R2", "DC", "S(M2F)")},
         {"90 18", "90 24"}},
        {"anchored on another dependent USING",
         {statement("", "USING", "MAP,FIELD"), statement("", "USING", "MAP2,MAPF"), statement("R1", "DC", "S(M2F)")},
         {"90 1C"}},
        {"the anchor's register is chosen by least displacement",
         {statement("", "USING", "PGM+16,10"), statement("", "USING", "MAP,FIELD"), statement("R1", "DC", "S(MAPF)")},
         {"A0 08"}},
        {"reaches as far as the anchor's register",
         {statement("", "USING", "MAP,FIELD"), statement("R1", "DC", "S(MAP+4079)")},
         {"9F FF"}},
        {"DROP of a labelled dependent USING ends only it",
         {statement("IN", "USING", "MAP,FIELD"), statement("", "USING", "MAP2,OUTF"), statement("", "DROP", "IN"),
          statement("R1", "DC", "S(M2F)"), statement("R2", "DC", "S(PGM+2)")},
         {"90 24", "90 02"}},
        {"DROP of a labelled dependent USING that already ended",
         {statement("IN", "USING", "MAP,FIELD"), statement("", "DROP", "9"), statement("", "DROP", "IN"),
          statement("", "USING", "PGM,12"), statement("R1", "DC", "S(PGM+2)")},
         {"C0 02"}},
        {"PUSH saves dependent USINGs that POP restores",
         {statement("", "USING", "MAP,FIELD"), statement("", "PUSH", "USING"), statement("", "DROP", "9"),
          statement("", "USING", "PGM,9"), statement("", "USING", "MAP,OUTF"), statement("R1", "DC", "S(MAPF)"),
          statement("", "POP", "USING"), statement("R2", "DC", "S(MAPF)")},
         {"90 28", "90 18"}},
    };
    for (const UsingCase& c : cases) {
        SCOPED_TRACE(c.name);
        const Assembly assembly = assembleBody(dependentProgram(c.lines));
        // Unlike an ASSERT, this lets the remaining cases run after a failure.
        EXPECT_EQ(assembly.run.status, 0) << assembly.run.err;
        EXPECT_EQ(results(assembly), c.expected);
    }
}

// A qualifier picks the labelled dependent USING: IN.MAPF is PGM+24, OUT.MAPF PGM+40.
TEST(Using, QualifierSelectsItsDependentUsing) {
    // Both USINGs map the same MAP, so the qualifier alone tells the two places of MAPF apart,
    // even within the single MVC.
    const Assembly assembly = assembleBody(dependentProgram(
        {statement("IN", "USING", "MAP,FIELD"), statement("OUT", "USING", "MAP,OUTF"), statement("", "L", "1,IN.MAPF"),
         statement("", "MVC", "OUT.MAPF(4),IN.MAPF")}));
    ASSERT_EQ(assembly.run.status, 0) << assembly.run.err;
    // The L is 58 10 90 18: register 1, no index, base 9, displacement 24. In the MVC the length
    // code 03 is the written length 4 less one, followed by the target at 40 (28) and the source
    // at 24 (18).
    EXPECT_EQ(hexText(assembly.bytes(48, 10)), "58 10 90 18 D2 03 90 28 90 18");
}

// A dependent USING ends when its anchor's register is dropped or given a new USING, so MAPF then
// has no base and 2003 names MAP. MAP+4080 is different: the USING is still in force, but 16 +
// 4080 = 4096 is one past the limit, hence 2002. When register 9 is dropped first, the anchor
// FIELD itself cannot be addressed, so the USING statement is the one refused and the detail names
// PGM.
TEST(Using, DependentUsingFailures) {
    const std::vector<UsingFailure> cases{
        {{statement("", "USING", "MAP,FIELD"), statement("", "DROP", "9"), statement("", "DC", "S(MAPF)")},
         2003,
         "MAP"},
        {{statement("", "USING", "MAP,FIELD"), statement("", "USING", "PGM+4,9"), statement("", "DC", "S(MAPF)")},
         2003,
         "MAP"},
        {{statement("IN", "USING", "MAP,FIELD"), statement("", "DROP", "IN"), statement("", "DC", "S(MAPF)")},
         2003,
         "MAP"},
        {{statement("", "USING", "MAP,FIELD"), statement("", "DC", "S(MAP+4080)")},
         2002,
         "DISPLACEMENT 4096 FROM REGISTER 9 IS OUT OF RANGE OF ITS USING (0 TO 4095) IN MAP"},
        {{statement("", "DROP", "9"), statement("", "USING", "MAP,FIELD")}, 2003, "PGM"},
        {{statement("", "USING", "MAP+9223372036854775807,FIELD"), statement("", "DC", "S(MAPF)")}, 2003, "MAP"},
    };
    for (const UsingFailure& c : cases) {
        const Assembly assembly = assembleBody(dependentProgram(c.lines));
        const int line = dependentLine(c.lines.size());
        EXPECT_EQ(assembly.run.status, 255) << c.lines.back();
        EXPECT_FALSE(assembly.objectWritten) << c.lines.back();
        EXPECT_TRUE(assembly.reported(line, c.message, c.detail)) << c.lines.back() << assembly.run.err;
    }
}

// The surplus POP is a notice on standard output and not an error, so the status stays 0.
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

// Register numbers outside 0 to 15 give 2012; 268 is 256 + 12, so a number cut to one byte would
// wrongly pass as register 12. DROP does not accept 5+7 although its value is 12, while USING
// evaluates 0-1 and reports -1. The label of an ordinary USING cannot be dropped by name, unlike
// that of a dependent one. In the last case the USING itself is accepted and the error falls on
// the S constant, because PGM lies below the base.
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
        {{statement("", "USING", "PGM+9223372036854775807,12"), statement("", "DC", "S(PGM)")}, 2003, "PGM"},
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
