// Walking open code and macro bodies: the lines they produce, the section
// names they record, and the statements that stop the run.
#include <gtest/gtest.h>

#include "TreeBuilders.h"
#include "error/TavixErrorHandler.h"
#include "preprocessor/BlockHandler/Block.h"
#include "preprocessor/BlockHandler/BlockHandler.h"

using namespace tavix::preprocessor;
using namespace pretest;

namespace {

// The handler is destroyed on return while callers go on using the tree, so the returned macro
// must outlive the handler that built it.
Macro* build(const std::vector<Instruction*>& list) {
    KeptHandler handler;
    handler.buildBlock(list);
    return handler.getOpenCode();
}

TEST(OpenCode, ModelStatementsBecomeLines) {
    // The comment instruction is constructed directly in the list below, so it needs a source
    // position of its own.
    Node n = at(9);
    Macro* open = build({model(1, "PROG", "CSECT", ""), model(2, "", "TITLE", "'HEAD'"), model(3, "", "SPACE", "2"),
                         model(4, "", "PRINT", "NOGEN"), model(5, "LOOP1", "LR", "1,2     COPY"),
                         macroHeader(6), prototype(7, "UNUSED"), model(8, "", "DC", "&X"), mend(9),
                         anop(10, ".L1"), model(11, ".SEQ", "DS", "0H"), model(12, "", "EJECT", ""),
                         new CommentInstruction(&n, "*", "GENERATED", "TEXT  IS KEPT"), model(13, "", "END", "")});
    const size_t errors = errorCount();
    // TITLE, SPACE, PRINT, ANOP and the macro definition give no line. The LR loses its remark,
    // .SEQ is replaced by blanks, and the comment keeps its two inner blanks.
    EXPECT_EQ(runOpenCode(open), "PROG        CSECT\n"
                                 "LOOP1       LR        1,2\n"
                                 "            DS        0H\n"
                                 "            EJECT\n"
                                 "* GENERATED TEXT  IS KEPT\n"
                                 "            END       \n");
    // The body of UNUSED refers to &X, which nothing here declares. The unchanged count shows that
    // a definition is not interpreted unless it is called.
    EXPECT_EQ(errorCount(), errors);
}

TEST(OpenCode, SectionsAndLocationCounters) {
    IPPCB* pcb = IPPCB::getPCB();
    struct Step {
        const char* name;
        const char* op;
        const char* sysect;
        const char* sysloc;
    };
    // Each step starts from the values the previous one left, so the order matters. LOCTR changes
    // only the location counter, LR changes neither, a CSECT named by a sequence symbol keeps D1,
    // and an unnamed CSECT clears both.
    const Step steps[] = {
        {"PROG", "CSECT", "PROG", "PROG"}, {"LC2", "LOCTR", "PROG", "LC2"}, {"", "LR", "PROG", "LC2"},
        {"D1", "DSECT", "D1", "D1"},       {".S", "CSECT", "D1", "D1"},     {"", "CSECT", "", ""},
        {"ST", "START", "ST", "ST"},       {"R", "RSECT", "R", "R"},        {"C", "COM", "C", "C"},
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(std::string(s.name) + " " + s.op);
        // Every step builds and runs its own open code, yet the names carry over, because they
        // live in the control block and not in the tree.
        runOpenCode(build({model(1, s.name, s.op, "")}));
        EXPECT_EQ(pcb->getSYSECT(), s.sysect);
        EXPECT_EQ(pcb->getSYSLOC(), s.sysloc);
    }
}

TEST(OpenCode, NamesAreCountedAndDcDsRecorded) {
    Macro* open = build({model(1, "CNTNAME", "LR", "1,2"), model(2, "CNTNAME", "DS", "F")});
    // Taken after building and before running, so the difference of two comes from interpretation
    // alone.
    const int before = IPPCB::getPCB()->countOrdinarySymbol("CNTNAME");
    runOpenCode(open);
    EXPECT_EQ(IPPCB::getPCB()->countOrdinarySymbol("CNTNAME"), before + 2);
    // Both statements are counted under the name, but only the DS is recorded as a symbol; the LR
    // merely carries a label.
    ASSERT_EQ(open->getOrdSymbolListSize(), 1u);
    EXPECT_EQ((*open->getOrdSymbolListBegin())->getName(), "CNTNAME");
}

TEST(OpenCode, SynonymsReplaceTheOperation) {
    IPPCB* pcb = IPPCB::getPCB();
    pcb->addOpSyn("MYLR", "LR");
    pcb->addOpSyn("NOLIST", "PRINT");
    pcb->addOpSyn("MYMAC", "NOSUCHMACRO");
    const size_t errors = errorCount();
    // The synonym is applied before the operation is classified. NOLIST becomes PRINT and so gives
    // no line, while MYMAC becomes a name without a definition and is emitted as a model
    // statement, with no error.
    EXPECT_EQ(runOpenCode(build({model(1, "", "MYLR", "1,2"), model(2, "", "NOLIST", "OFF"),
                                 model(3, "", "MYMAC", "X")})),
              "            LR        1,2\n"
              "            NOSUCHMACRO X\n");
    EXPECT_EQ(errorCount(), errors);
}

// MEXIT outside any macro ends the walk of open code, so the BR after it is never emitted.
TEST(OpenCode, MexitEndsTheRun) {
    EXPECT_EQ(runOpenCode(build({model(1, "", "LR", "1,2"), mexit(2), model(3, "", "BR", "14")})),
              "            LR        1,2\n");
}

TEST(OpenCode, TraceLevelTwoNamesEveryStatement) {
    Macro* open = build({model(3, "", "LR", "1,2"), anop(4, ".L"), model(5, "", "BR", "14")});
    IPPCB* pcb = IPPCB::getPCB();
    // The control block keeps its settings between tests, so the level is saved here and put back
    // before the result is checked.
    const int32_t level = pcb->getDebugFlow();
    pcb->setDebugFlow(2);
    testing::internal::CaptureStdout();
    runOpenCode(open);
    std::string out = testing::internal::GetCapturedStdout();
    pcb->setDebugFlow(level);
    EXPECT_EQ(out, "[T.asm:3]\n[T.asm:4]\n[T.asm:5]\n");
}

TEST(OpenCode, EmptySourceGivesNoText) {
    EXPECT_EQ(runOpenCode(build({})), "");
}

TEST(MacroBody, EmptyBodyStillCountsAnInvocation) {
    Macro* open = build({macroHeader(1), prototype(2, "EMPTY"), mend(3)});
    Macro* empty = open->getMacro("EMPTY");
    IPPCB* pcb = IPPCB::getPCB();
    const int ndx = std::stoi(pcb->getSYSNDX());
    pcb->setOpenCode(open);
    // This test drives the interpreter directly, so it sets the open code, the current macro and
    // the SYSMAC entry itself before interpreting.
    pcb->setCurrentMacro(empty);
    pcb->addSYSMAC("EMPTY");
    Interpreter interpreter(open, empty);
    interpreter.interpret();
    EXPECT_EQ(interpreter.getOutput(), "");
    // SYSNDX is text padded with zeros, so it is compared as a number. It goes up by one although
    // the macro has no statements to walk.
    EXPECT_EQ(std::stoi(pcb->getSYSNDX()), ndx + 1);
}

TEST(BuiltInCall, OperandThatCannotBeBoundFailsTheRunNamingFileAndLine) {
    Macro* open = build({model(1, "", "LR", "1,2"), model(2, "", "TIMEUSED", "STORADR=(1,2),CPU=TOD,LINKAGE=SYSTEM"), model(3, "", "BR", "14")});
    const size_t errors = errorCount();
    testing::internal::CaptureStderr();
    std::string text = runOpenCode(open);
    std::string err = testing::internal::GetCapturedStderr();
    EXPECT_NE(err.find("T.asm:2: TIMEUSED: "), std::string::npos) << err;
    ASSERT_EQ(errorCount(), errors + 1);
    EXPECT_EQ(lastError().GetErrorFilename(), "T.asm");
    EXPECT_EQ(lastError().GetBeginLineNum(), 2u);
    EXPECT_TRUE(IPPCB::getPCB()->isError());
    // The statements around it are still interpreted.
    EXPECT_EQ(text, "            LR        1,2\n            BR        14\n");
}

// The pair && must be reduced to one ampersand without taking &B for a variable symbol; a failed
// lookup would show in the error count.
TEST(Substitution, DoubledAmpersandBecomesOne) {
    const size_t errors = errorCount();
    EXPECT_EQ(runOpenCode(build({model(1, "AMP", "DC", "C'A&&B'")})), "AMP         DC        C'A&B'\n");
    EXPECT_EQ(errorCount(), errors);
}

TEST(NotYetSupported, CicsMacroWithoutCicsIsReportedOnce) {
    testing::internal::CaptureStderr();
    runOpenCode(build({model(1, "", "DFHEIENT", ""), model(2, "", "DFHEIEND", "")}));
    std::string err = testing::internal::GetCapturedStderr();
    EXPECT_TRUE(tavix::TavixErrorHandler::getErrorHandler()->hasOccuredSevere());
    // The handler holds the error until report() is called, so its output is captured separately
    // from that of the run.
    testing::internal::CaptureStderr();
    tavix::TavixErrorHandler::getErrorHandler()->report();
    std::string report = testing::internal::GetCapturedStderr();
    EXPECT_NE(report.find("CICS MACRO FOUND. USE --enable-cics TO ENABLE CICS PREPROCESSING. DFHEIENT"),
              std::string::npos)
        << report;
    // Only the first macro, DFHEIENT, is named. The second one must not add a report of its own.
    EXPECT_EQ(report.find("DFHEIEND"), std::string::npos) << report;
}

} // namespace
