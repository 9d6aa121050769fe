// Expressions, attributes and substitution through the real tavixpp on open code.
#include <gtest/gtest.h>

#include <string>

#include "support/ProgramRunner.h"
#include "support/TempDir.h"

namespace {

using tavix::test::builtProgram;
using tavix::test::runProgram;

// Runs the built tavixpp as a separate process on small assembler sources and compares the
// generated text as a whole, so a changed value, blank or line order fails. Each test writes its
// source into its own TempDir, passes the path with -i and looks for an .asmi file of the same
// stem in that directory. The two successful runs assert exit status 0 before reading the output;
// the failing run must leave no .asmi behind.
const char* kSource =
    "A        DC    F'1'\n"
    "B        DS    CL80\n"
    "P        DC    P'12.34'\n"
    "         LCLA  &L,&I,&S,&Q,&D(2)\n"
    "         LCLC  &T,&N,&R\n"
    "&L       SETA  L'A\n"
    "&I       SETA  I'A\n"
    "&S       SETA  S'P\n"
    "&Q       SETA  L'B\n"
    "&T       SETC  T'A\n"
    "&R       SETC  T'UNDEF\n"
    "         DC    C'&L &I &S &Q &T&R'\n"
    "&N       SETC  'GEN'\n"
    "&N       DC    XL3'0'\n"
    "&L       SETA  L'&N+L'GEN\n"
    "&R       SETC  'A'\n"
    "&D(1)    SETA  D'A,D'&R,D'NOTHERE\n"
    "         DC    C'&L &D(1)&D(2)&D(3)'\n"
    "&L       SETA  2147483647\n"
    "&L       SETA  &L+1\n"
    "&I       SETA  &L/(0-1)\n"
    "&S       SETA  5/0\n"
    "&R       SETC  (2)'ABCD'(2,2).'X'\n"
    "         DC    C'&L &I &S &R'\n"
    "         AIF   ('B' GT 'AB').SKIP\n"
    "         DC    C'SHORTER IS LOWER'\n"
    ".SKIP    ANOP\n"
    "         END\n";

// SETx, LCLx and ANOP leave no line here. The first DC shows L'A=4, I'A=31, S'P=2 from the two
// decimals of 12.34, and L'B=80. L'&N reads as L'GEN, so &L is 3+3=6; &D takes 1, 1 and 0 although
// it is declared with two elements. 2147483647+1 wraps to -2147483648, dividing that by -1 gives
// it again, and 5/0 yields 0. The substring BC is taken before the doubling, hence BCBCX. The
// shorter 'B' compares lower than 'AB', so the AIF does not branch.
const char* kExpected =
    "A           DC        F'1'\n"
    "B           DS        CL80\n"
    "P           DC        P'12.34'\n"
    "            DC        C'4 31 2 80 FO'\n"
    "GEN         DC        XL3'0'\n"
    "            DC        C'6 110'\n"
    "            DC        C'-2147483648 -2147483648 0 BCBCX'\n"
    "            DC        C'SHORTER IS LOWER'\n"
    "            END       \n";

TEST(ExprProgram, OpenCodeEvaluatesAttributesArithmeticAndStrings) {
    tavix::test::TempDir dir;
    auto input = dir.write("expr.asm", kSource);
    auto result = runProgram(builtProgram("tavixpp"), {"-i", input.string()});
    ASSERT_EQ(result.status, 0) << result.err;
    EXPECT_EQ(dir.read("expr.asmi"), kExpected);
}

TEST(ExprProgram, MacroParametersAttributesAndFrames) {
    tavix::test::TempDir dir;
    // For X1, N'&SYSLIST is 2 because the keyword K=12 is not counted, and K'&P is 9 because the
    // parentheses and commas of (A,(B,C)) are. For X2 the omitted second operand still counts as a
    // position and has type O; &P(2) and &SYSLIST(2) are empty, which leaves three blanks before
    // (R1).
    auto input = dir.write("mac.asm",
                           "         MACRO\n"
                           "&L       MAC1  &P,&Q,&K=DEF\n"
                           "         LCLA  &N,&KC,&NP\n"
                           "         LCLC  &T1,&T2,&S\n"
                           "&N       SETA  N'&SYSLIST\n"
                           "&NP      SETA  N'&P\n"
                           "&KC      SETA  K'&P\n"
                           "&T1      SETC  T'&Q\n"
                           "&T2      SETC  T'&K\n"
                           "&S       SETC  '&P(2)'\n"
                           "&L       DC    C'&N &NP &KC &T1 &T2 &S &SYSLIST(2) &K'\n"
                           "         MEND\n"
                           "         MACRO\n"
                           "         RECUR &V,&D\n"
                           "         AIF   (&D EQ 0).INNER\n"
                           "         RECUR INNER,0\n"
                           ".INNER   ANOP\n"
                           "         DC    C'&V &SYSMAC(0) &SYSMAC(1)'\n"
                           "         MEND\n"
                           "HW       DS    H\n"
                           "X1       MAC1  (A,(B,C)),HW,K=12\n"
                           "X2       MAC1  ABC,,K=(R1)\n"
                           "         RECUR OUTER,1\n"
                           "         END\n");
    // RECUR OUTER,1 calls itself with &D=0 ahead of its own DC, so the INNER line is generated
    // first; the zero stops the recursion.
    auto result = runProgram(builtProgram("tavixpp"), {"-i", input.string()});
    ASSERT_EQ(result.status, 0) << result.err;
    // The outer expansion still reads its own argument after the nested call.
    EXPECT_EQ(dir.read("mac.asmi"), "HW          DS        H\n"
                                    "X1          DC        C'2 2 9 G N (B,C) HW 12'\n"
                                    "X2          DC        C'2 1 3 O U   (R1)'\n"
                                    "            DC        C'INNER RECUR RECUR'\n"
                                    "            DC        C'OUTER RECUR OPEN CODE'\n"
                                    "            END       \n");
}

TEST(ExprProgram, UndeclaredVariableFailsTheRun) {
    tavix::test::TempDir dir;
    auto input = dir.write("bad.asm",
                           "         LCLC  &C\n"
                           "&C       SETC  'X&Z.Y'\n"
                           "         DC    C'&C'\n"
                           "         END\n");
    auto result = runProgram(builtProgram("tavixpp"), {"-i", input.string()});
    // An exit status keeps only eight bits, so a result of -1 arrives as 255.
    EXPECT_EQ(result.status, 255);
    EXPECT_NE(result.err.find("The variable [&Z] is not declared\n"), std::string::npos) << result.err;
    EXPECT_NE(result.err.find("[TAVIXPP: FAIL("), std::string::npos) << result.err;
    EXPECT_FALSE(dir.exists("bad.asmi"));
}

} // namespace
