// Built-in macro calls through the real tavixpp: invocation numbers shared
// with source macros, global SET symbols seen by later statements, repeated
// calls, and calls that cannot be bound.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "BuiltInRun.h"

namespace {

using pretest::preprocess;
using pretest::Preprocessed;

// Counts the positions where `part` starts. The search resumes one character after the start of a
// match, not after its end, so overlapping matches count too: `aa` is found twice in `aaa`.
size_t count(const std::string& text, const std::string& part) {
    size_t found = 0;
    for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1))
        ++found;
    return found;
}

// Only SHOW prints &SYSNDX, so the built-ins called between its two calls are measured by the gap
// between the two values.
TEST(BuiltInCall, CountsSysndxWithSourceMacrosAndDfhejectCountsNone) {
    const Preprocessed run = preprocess("         MACRO\n"
                               "         SHOW\n"
                               "         DC    C'&SYSNDX'\n"
                               "         YREGS\n"
                               "         MEND\n"
                               "TEST     CSECT\n"
                               "         SHOW\n"
                               "         SPLEVEL\n"
                               "         DFHEJECT\n"
                               "         DFHEJECT\n"
                               "         SHOW\n"
                               "         END\n");
    ASSERT_EQ(run.status, 0) << run.err;
    // SHOW 1 (its YREGS 2), SPLEVEL 3, SHOW 4.
    EXPECT_EQ(count(run.asmi, "            DC        C'"), 2u);
    EXPECT_NE(run.asmi.find("            DC        C'0001'\n"), std::string::npos) << run.asmi;
    // Had the two DFHEJECT calls been counted, this value would be 0006.
    EXPECT_NE(run.asmi.find("            DC        C'0004'\n"), std::string::npos) << run.asmi;
    // The second SHOW's YREGS is counted but makes no equates: they are made once a run.
    EXPECT_EQ(count(run.asmi, "R15         EQU       15\n"), 1u);
}

// The open code reads &SYSASCE, &REGS, &PRODUCT and &SUBSYS without declaring them, so the
// built-in calls must leave them declared there as well as set. ENV is a source macro and reaches
// its two symbols through GBLC.
TEST(BuiltInCall, GlobalsSetByBuiltInsReachLaterOpenCodeAndMacros) {
    const Preprocessed run = preprocess("         MACRO\n"
                               "         ENV\n"
                               "         GBLC  &SYSASCE,&PRODSH\n"
                               "         DC    C'&SYSASCE &PRODSH'\n"
                               "         MEND\n"
                               "TEST     CSECT\n"
                               "         SYSSTATE\n"
                               "         YREGS\n"
                               "         DFHSYS\n"
                               "&V       SETC  '&SYSASCE/&REGS/&PRODUCT'\n"
                               "         AIF   ('&SUBSYS' NE 'CICS' OR &REGS NE 1).SKIP\n"
                               "         DC    C'&V'\n"
                               ".SKIP    ANOP\n"
                               "         ENV\n"
                               "         END\n");
    ASSERT_EQ(run.status, 0) << run.err;
    // This line also covers the AIF: it is generated only when &SUBSYS is CICS and &REGS is 1,
    // otherwise the branch to .SKIP passes over it.
    EXPECT_NE(run.asmi.find("            DC        C'P/1/CICS TRANSACTION SERVER'\n"), std::string::npos) << run.asmi;
    // Generated inside ENV: P is &SYSASCE and CICS TS is &PRODSH.
    EXPECT_NE(run.asmi.find("            DC        C'P CICS TS'\n"), std::string::npos) << run.asmi;
}

TEST(BuiltInCall, GeneratedLabelsAreOrdinarySymbolsOfTheOpenCode) {
    const Preprocessed run = preprocess("TEST     CSECT\n"
                                        "LVL      SPLEVEL\n"
                                        "ST       SYSSTATE\n"
                                        "&T       SETC  T'LVL\n"
                                        "&U       SETC  T'ST\n"
                                        "&L       SETA  L'LVL\n"
                                        "         DC    C'&T&U&L'\n"
                                        "         END\n");
    ASSERT_EQ(run.status, 0) << run.err;
    // Type X for LVL, type X for ST and length 1 for LVL, joined in that order by the DC operand.
    EXPECT_NE(run.asmi.find("            DC        C'XX1'\n"), std::string::npos) << run.asmi;
}

TEST(BuiltInCall, RepeatedCallsGenerateAsSpecifiedEachTime) {
    struct Case {
        const char* calls;
        // Lines that equate R0 to 0. YREGS and ASMDREG each have one of their own, hence 2 in the
        // mixed case.
        size_t r0Lines;
        // Equates under any name. YREGS makes 16 and ASMDREG 80, so the mixed case gives 16 + 80 =
        // 96, while three ASMDREG calls still give 80 because the set is generated once.
        size_t equLines;
    };
    const Case cases[] = {
        {"         YREGS\n         YREGS\n", 1, 16}, // once a run, as &REGS records
        {"         YREGS\n         ASMDREG\n", 2, 96},
        {"         ASMDREG\n         ASMDREG\n         ASMDREG\n", 1, 80},
        {"         DFHSYS\n         DFHSYS\n", 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.calls);
        const Preprocessed run = preprocess(std::string("TEST     CSECT\n") + c.calls + "         END\n");
        // ASSERT leaves the whole test, so the cases after a failed run are not tried.
        ASSERT_EQ(run.status, 0) << run.err;
        // Names are padded to 12 columns, so R0 is followed by ten blanks. A longer name that ends
        // in R0 has fewer and does not match.
        EXPECT_EQ(count(run.asmi, "R0          EQU       0\n"), c.r0Lines);
        EXPECT_EQ(count(run.asmi, " EQU "), c.equLines);
    }
}

// Positional operands a built-in does not take are ignored with a warning that names
// the call, also a call written in a macro definition; the run succeeds.
TEST(BuiltInCall, PositionalOperandsNotTakenAreIgnoredWithAWarningNamingTheCall) {
    struct Case {
        const char* source;
        const char* message;
    };
    const Case cases[] = {
        {"TEST     CSECT\n         SPLEVEL A,B\n         END\n",
         "A.asm:2: warning: SPLEVEL: positional operands A,B ignored, SPLEVEL takes none\n"},
        {"         MACRO\n         STATE\n         SYSSTATE X\n         MEND\nTEST     CSECT\n         STATE\n"
         "         END\n",
         "A.asm:3: warning: SYSSTATE: positional operand X ignored, SYSSTATE takes none\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.source);
        const Preprocessed run = preprocess(c.source);
        EXPECT_EQ(run.status, 0) << run.err;
        EXPECT_NE(run.err.find(c.message), std::string::npos) << run.err;
    }
}

} // namespace
