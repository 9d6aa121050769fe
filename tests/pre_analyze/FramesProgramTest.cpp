// System variables and SET-symbol frames seen through tavixpp: a recursive
// macro, its arrays and parameters, SET arrays that grow, the global
// system variables.
#include <gtest/gtest.h>

#include <regex>
#include <sstream>

#include "support/LocalTime.h"
#include "support/ProgramRunner.h"
#include "support/TempDir.h"

using tavix::test::localTimeText;
using tavix::test::TempDir;

namespace {

// Each level keeps its own &M, &L, &P and name field; &DEPTH is global.
const char* const kSource = R"(         MACRO
&NM      REC   &P
         LCLA  &L(3),&M
         GBLA  &DEPTH
&DEPTH   SETA  &DEPTH+1
&M       SETA  &DEPTH
&L(2)    SETA  &M*10
         DC    C'IN &M &SYSNDX &SYSNEST &SYSMAC(0) &SYSMAC(1)'
         DC    C'&L(1) &L(2) &P &NM &SYSMAC(&SYSNEST)'
         AIF   (&M GE 3).DONE
INNER    REC   P&M
.DONE    DC    C'OUT &M &SYSNDX &SYSNEST &L(2) &P &NM &SYSECT'
         MEND
PROG     CSECT
OUTER    REC   TOP
         CSECT
         REC   AGAIN
         LCLC  &C(2)
&C(1)    SETC  'A','B','C'
&C(5)    SETC  'E'
         DC    C'&C(1)&C(2)&C(3)&C(4)&C(5)&C(6)'
         DC    C'&SYSSPLV &SYSNEST &SYSMAC(0) &SYSNDX &SYSPARM.'
         DC    C'&SYSDATC &SYSDATE &SYSTIME'
         END
)";

// The operands of the generated DC statements.
std::vector<std::string> dcOperands(const std::string& text) {
    std::vector<std::string> operands;
    std::istringstream in(text);
    std::string line;
    while (std::getline(in, line)) {
        std::istringstream fields(line);
        std::string first, second;
        fields >> first;
        if (first != "DC")
            continue;
        size_t quote = line.find("C'");
        operands.push_back(quote == std::string::npos ? line : line.substr(quote));
    }
    return operands;
}

TEST(FramesProgram, RecursiveMacroArraysAndSystemVariables) {
    TempDir dir;
    const auto source = dir.write("FRAMES.asm", kSource);
    const std::string before = localTimeText("%Y%m%d");
    const auto result = tavix::test::runProgram(tavix::test::builtProgram("tavixpp"),
                                                {"-i", source.string(), "-o", (dir.path() / "FRAMES.asmi").string()},
                                                {dir.path(), {}, "", 30});
    const std::string after = localTimeText("%Y%m%d");
    ASSERT_EQ(result.status, 0) << result.out << result.err;
    ASSERT_TRUE(dir.exists("FRAMES.asmi"));
    std::vector<std::string> dc = dcOperands(dir.read("FRAMES.asmi"));
    ASSERT_EQ(dc.size(), 15u) << dir.read("FRAMES.asmi");
    const std::vector<std::string> expected = {
        "C'IN 1 0001 1 REC OPEN CODE'",
        "C'0 10 TOP OUTER OPEN CODE'",
        "C'IN 2 0002 2 REC REC'",
        "C'0 20 P1 INNER OPEN CODE'",
        "C'IN 3 0003 3 REC REC'",
        "C'0 30 P2 INNER OPEN CODE'",
        "C'OUT 3 0003 3 30 P2 INNER PROG'",
        "C'OUT 2 0002 2 20 P1 INNER PROG'",
        "C'OUT 1 0001 1 10 TOP OUTER PROG'",
        // After an unnamed CSECT the section name is empty; a new frame gets fresh arrays.
        "C'IN 4 0004 1 REC OPEN CODE'",
        "C'0 40 AGAIN  OPEN CODE'",
        "C'OUT 4 0004 1 40 AGAIN  '",
        // Values beyond the declared dimension are kept; reading beyond gives "".
        "C'ABCE'",
        "C'1 0 OPEN CODE 0000 '",
    };
    for (size_t i = 0; i < expected.size(); ++i)
        EXPECT_EQ(dc[i], expected[i]) << i;

    // &SYSDATC YYYYMMDD, &SYSDATE MM/DD/YY of the same day, &SYSTIME HH.MM.
    std::smatch parts;
    ASSERT_TRUE(std::regex_match(dc[14], parts,
                                 std::regex("C'([0-9]{8}) ([0-9]{2})/([0-9]{2})/([0-9]{2}) ([0-2][0-9])\\.([0-5][0-9])'")))
        << dc[14];
    const std::string datc = parts[1];
    EXPECT_TRUE(datc == before || datc == after) << datc;
    EXPECT_EQ(parts[2].str(), datc.substr(4, 2));
    EXPECT_EQ(parts[3].str(), datc.substr(6, 2));
    EXPECT_EQ(parts[4].str(), datc.substr(2, 2));
}

} // namespace
