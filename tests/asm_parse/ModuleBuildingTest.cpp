// Filing statements into the module: sections, location counters, waiting statements,
// labels, literals and their pools, END, dropped statements and the progress lines.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "AstText.h"
#include "ParseHarness.h"

using namespace tavix::assembler;

namespace tavix::test {
namespace {

using Lines = std::vector<std::string>;

// Gives the module tests their own suite name on top of ParseTest, with nothing added.
class ModuleBuildingTest : public ParseTest {};

TEST_F(ModuleBuildingTest, StatementsBeforeTheFirstSectionJoinIt)
{
    const ParseOutcome outcome = parseSource("         LR    1,2\n"
                                             "X        EQU   5\n"
                                             "W        DSECT\n"
                                             "F        DS    F\n"
                                             "PGM      CSECT\n"
                                             "         LR    3,4\n");
    ASSERT_FALSE(outcome.failed) << outcome.out;
    Module& module = *outcome.module;
    EXPECT_EQ(sectionNames(module), (Lines{"W/D", "PGM/C"}));
    // The held statements go in front of the DSECT that opened the section, which keeps the list
    // in source order.
    EXPECT_EQ(sectionContents(module, "W"), (Lines{"1:LR", "2:EQU", "3:DSECT", "4:DS"}));
    EXPECT_EQ(sectionContents(module, "PGM"), (Lines{"5:CSECT", "6:LR"}));
    // Joining a section late also fills in the section name of the statement itself.
    EXPECT_EQ(statementOnLine(module, 1)->getSectionName(), "W");
    // A label can be looked up even though its statement had to wait for a section.
    EXPECT_EQ(module.findInstructionByLabel("X"), statementOnLine(module, 2));
    EXPECT_EQ(module.getInstructionList().size(), 6u);
}

// With no section statement in the source, the statements wait until the end of input, where a
// control section is made for them. Its name is the file name without directory and extension:
// src.d/PGM1.asmi gives PGM1, and the dot in the directory name must not count as the start of the
// extension.
TEST_F(ModuleBuildingTest, SourceWithoutSectionsGoesIntoASectionNamedAfterTheInputBaseName)
{
    const ParseOutcome outcome = parseSource("         LR    1,2\n"
                                             "A        DC    F'1'\n"
                                             "         END\n",
                                             {.fileName = "src.d/PGM1.asmi"});
    ASSERT_FALSE(outcome.failed) << outcome.out;
    Module& module = *outcome.module;
    EXPECT_EQ(sectionNames(module), (Lines{"PGM1/C"}));
    EXPECT_EQ(sectionContents(module, "PGM1"), (Lines{"1:LR", "2:DC", "3:END"}));
    EXPECT_EQ(statementOnLine(module, 3)->getSectionName(), "PGM1");
    // The end-of-input section is neither current nor recorded as the unnamed control section.
    EXPECT_EQ(module.getCurrentSection(), nullptr);
    EXPECT_EQ(module.getUnnamedControlSection(), nullptr);
}

// END goes back to the first control section, and here there is none, only the dummy section X.
// END therefore leaves X and waits, the LR behind it waits as well, and both go into the section
// made at the end of input. The LR also shows that END does not stop the parser.
TEST_F(ModuleBuildingTest, EndWithoutControlSectionLeavesLaterStatementsWaiting)
{
    const ParseOutcome outcome = parseSource("X        DSECT\n"
                                             "A        DS    F\n"
                                             "         END\n"
                                             "         LR    1,2\n");
    ASSERT_FALSE(outcome.failed) << outcome.out;
    EXPECT_EQ(sectionNames(*outcome.module), (Lines{"X/D", "PGM1/C"}));
    EXPECT_EQ(sectionContents(*outcome.module, "X"), (Lines{"1:DSECT", "2:DS"}));
    EXPECT_EQ(sectionContents(*outcome.module, "PGM1"), (Lines{"3:END", "4:LR"}));
}

TEST_F(ModuleBuildingTest, SectionStatementsSwitchAndResumeSections)
{
    const ParseOutcome outcome = parseSource("A        CSECT\n"       // 1 first control section
                                             "         LR    1,2\n"
                                             "B        CSECT\n"       // 3
                                             "         CSECT\n"       // 4 resumes A, named A
                                             "         LR    3,4\n"
                                             "         DSECT\n"       // 6 resumes A as well
                                             "         START 0\n"     // 7 the section named after the module
                                             "         LR    5,6\n"
                                             "         START\n"       // 9 back to A
                                             "W        COM\n"         // 10 common section !W
                                             "         DS    F\n"
                                             "         COM\n"         // 12 common section !
                                             "B        START\n"       // 13 resumes B
                                             "         END\n"         // 14 back to A
                                             "         LR    7,8\n");
    ASSERT_FALSE(outcome.failed) << outcome.out;
    Module& module = *outcome.module;
    // The list is in order of first appearance, and resuming a section adds no entry. The kind M
    // marks common sections, which are filed under "!" plus their label: W becomes !W, and the
    // unlabelled one is just !.
    EXPECT_EQ(sectionNames(module), (Lines{"A/C", "B/C", "PGM1/C", "!W/M", "!/M"}));
    EXPECT_EQ(sectionContents(module, "A"), (Lines{"1:CSECT", "2:LR", "4:CSECT", "5:LR", "6:DSECT", "9:START", "14:END", "15:LR"}));
    EXPECT_EQ(sectionContents(module, "B"), (Lines{"3:CSECT", "13:START"}));
    EXPECT_EQ(sectionContents(module, "PGM1"), (Lines{"7:START", "8:LR"}));
    EXPECT_EQ(sectionContents(module, "!W"), (Lines{"10:COM", "11:DS"}));
    EXPECT_EQ(sectionContents(module, "!"), (Lines{"12:COM"}));

    // Unnamed section statements take the name of the section they resume; their label is not
    // redefined.
    EXPECT_EQ(statementOnLine(module, 4)->getNameString(), "A");
    EXPECT_EQ(statementOnLine(module, 6)->getNameString(), "A");
    EXPECT_EQ(module.findInstructionByLabel("A"), statementOnLine(module, 1));
    // The label is found as plain W although its section is called !W.
    EXPECT_EQ(module.findInstructionByLabel("W"), statementOnLine(module, 10));
    EXPECT_EQ(module.findInstructionByLabel("B"), statementOnLine(module, 3));
    // This START opens its section instead of resuming one, so it takes over no name.
    EXPECT_EQ(statementOnLine(module, 7)->getNameString(), "");
    // The unnamed control section is A, the one that unnamed statements resume, not PGM1, which
    // the nameless START 0 opened.
    EXPECT_EQ(module.getUnnamedControlSection(), module.findSectionByName("A"));
}

TEST_F(ModuleBuildingTest, UnnamedSectionStatementIsNamedAfterItsSectionAndPositionedAtItsOperation)
{
    const ParseOutcome outcome = parseSource("A        CSECT\n"
                                             "         CSECT\n");
    ASSERT_FALSE(outcome.failed) << outcome.out;
    const InstructionList statements = outcome.module->getInstructionList();
    // Asserted because back() on an empty list is undefined.
    ASSERT_EQ(statements.size(), 2u);
    const Instruction* unnamed = statements.back();
    EXPECT_EQ(unnamed->getNameString(), "A");
    EXPECT_EQ(unnamed->getLineNo(), 2u);
    // Nine blanks put CSECT in columns 10 to 14, so the position is the column of the operation's
    // last character.
    EXPECT_EQ(unnamed->getCharPos(), 14u);
}

TEST_F(ModuleBuildingTest, LocationCountersCollectTheirStatements)
{
    const ParseOutcome outcome = parseSource("A        CSECT\n"
                                             "         LR    1,2\n"
                                             "D        LOCTR\n"
                                             "         DC    F'1'\n"
                                             "A        LOCTR\n"
                                             "         LR    3,4\n"
                                             "D        LOCTR\n"
                                             "         DC    F'2'\n");
    ASSERT_FALSE(outcome.failed) << outcome.out;
    EXPECT_EQ(sectionContents(*outcome.module, "A"),
              (Lines{"1:CSECT", "2:LR", "5:LOCTR", "6:LR", "3:LOCTR@D", "4:DC@D", "7:LOCTR@D", "8:DC@D"}));
    EXPECT_EQ(outcome.module->findInstructionByLabel("D"), statementOnLine(*outcome.module, 3));
}

// TITLE, PRINT and SPACE are dropped, while AMODE, RMODE and the unknown operation MYMACRO are
// kept. None of the six defines its name as a label, so being kept and defining a label are
// separate questions.
TEST_F(ModuleBuildingTest, DroppedStatementsAndStatementsWithoutLabel)
{
    const ParseOutcome outcome = parseSource("T        TITLE 'HEAD'\n"
                                             "A        CSECT\n"
                                             "P        PRINT NOGEN\n"
                                             "S        SPACE 2\n"
                                             "AM       AMODE 31\n"
                                             "RM       RMODE ANY\n"
                                             "M        MYMACRO X\n",
                                             {.debug = true});
    ASSERT_FALSE(outcome.failed) << outcome.out;
    Module& module = *outcome.module;
    EXPECT_EQ(sectionContents(module, "A"), (Lines{"2:CSECT", "5:AMODE", "6:RMODE", "7:MYMACRO"}));
    // Seven source lines less the three dropped ones.
    EXPECT_EQ(module.getInstructionList().size(), 4u);
    for (const char* label : {"T", "P", "S", "AM", "RM", "M"}) {
        EXPECT_EQ(module.findInstructionByLabel(label), nullptr) << label;
    }
    // The progress line is printed for dropped statements too, with an empty section name.
    EXPECT_EQ(outcome.out, "+ parsing .asmi source line: 1 (: TITLE)\n"
                           "+ parsing .asmi source line: 2 (A: CSECT)\n"
                           "+ parsing .asmi source line: 3 (: PRINT)\n"
                           "+ parsing .asmi source line: 4 (: SPACE)\n"
                           "+ parsing .asmi source line: 5 (A: AMODE)\n"
                           "+ parsing .asmi source line: 6 (A: RMODE)\n"
                           "+ parsing .asmi source line: 7 (A: MYMACRO)\n");
}

// An ordinary symbol defined again: an error on the second line naming the first, and the
// first definition kept for the rest of the assembly.
TEST_F(ModuleBuildingTest, ALabelDefinedAgainIsAnErrorAndKeepsTheFirstDefinition)
{
    // The pairs mix the kinds of statement: EQU with LR, DC with EQU, a section name with DS, and
    // two of the same kind. Even the second E, which repeats the same EQU 1, counts as an error.
    const ParseOutcome outcome = parseSource("A        CSECT\n"
                                             "X        EQU   1\n"
                                             "X        LR    1,2\n"
                                             "Y        DC    F'1'\n"
                                             "Y        EQU   2\n"
                                             "A        DS    F\n"
                                             "Z        DC    F'1'\n"
                                             "Z        DC    F'2'\n"
                                             "E        EQU   1\n"
                                             "E        EQU   1\n"
                                             "L        LR    1,2\n"
                                             "L        BR    14\n");
    // A symbol defined twice is reported, but the parse does not fail and goes on to the last
    // line.
    ASSERT_FALSE(outcome.failed) << outcome.out;
    const Module& module = *outcome.module;
    EXPECT_EQ(module.findInstructionByLabel("X"), statementOnLine(module, 2));
    EXPECT_EQ(module.findInstructionByLabel("Y"), statementOnLine(module, 4));
    EXPECT_EQ(module.findInstructionByLabel("A"), statementOnLine(module, 1));
    EXPECT_EQ(module.findInstructionByLabel("Z"), statementOnLine(module, 7));
    EXPECT_EQ(module.findInstructionByLabel("E"), statementOnLine(module, 9));
    EXPECT_EQ(module.findInstructionByLabel("L"), statementOnLine(module, 11));
    // The second definitions are still filed as statements; only the label lookup ignores them.
    EXPECT_EQ(module.getInstructionList().size(), 12u);
    EXPECT_EQ(newErrorReportLines(),
              (Lines{"line 3: TAVIXE2016 [E] SYMBOL ALREADY DEFINED. X, FIRST DEFINED ON LINE 2",
                     "line 5: TAVIXE2016 [E] SYMBOL ALREADY DEFINED. Y, FIRST DEFINED ON LINE 4",
                     "line 6: TAVIXE2016 [E] SYMBOL ALREADY DEFINED. A, FIRST DEFINED ON LINE 1",
                     "line 8: TAVIXE2016 [E] SYMBOL ALREADY DEFINED. Z, FIRST DEFINED ON LINE 7",
                     "line 10: TAVIXE2016 [E] SYMBOL ALREADY DEFINED. E, FIRST DEFINED ON LINE 9",
                     "line 12: TAVIXE2016 [E] SYMBOL ALREADY DEFINED. L, FIRST DEFINED ON LINE 11"}));
}

// Names that may be given again: a section or location counter resumed, a USING's
// qualifier, the name of AMODE and RMODE, a literal used again after its pool.
TEST_F(ModuleBuildingTest, SectionsLocationCountersAndQualifiersNamedAgainAreSilent)
{
    // Each source reuses a name in one of the allowed ways. In the last, =F'1' is used on both
    // sides of a LTORG, which makes two literals with the same name.
    const char* const sources[] = {
        "A        CSECT\n         LR    1,2\nB        CSECT\nA        CSECT\n         LR    3,4\n",
        "A        CSECT\n         LR    1,2\n         CSECT\n         START\n         DSECT\n",
        "P        START 0\n         LR    1,2\nQ        CSECT\nP        START\n",
        "A        CSECT\nW        DSECT\nF        DS    F\nA        CSECT\nW        DSECT\nG        DS    F\n",
        "A        CSECT\nD        LOCTR\n         DC    F'1'\nA        LOCTR\nD        LOCTR\n",
        "A        CSECT\nC        COM\n         DS    F\nA        CSECT\nC        COM\n",
        "A        CSECT\nQ        USING A,12\nQ        USING A,11\n",
        "A        CSECT\nA        AMODE 31\nA        RMODE ANY\n",
        "A        CSECT\n         L     1,=F'1'\n         LTORG\n         L     2,=F'1'\n         END\n",
    };
    for (const char* source : sources) {
        SCOPED_TRACE(source);
        const ParseOutcome outcome = parseSource(source);
        ASSERT_FALSE(outcome.failed) << outcome.out;
        // A parse that succeeds can still have reported errors, so the empty report is checked
        // separately from outcome.failed.
        EXPECT_EQ(newErrorReportLines(), Lines{});
    }
}

TEST_F(ModuleBuildingTest, LiteralsArePooledByLtorg)
{
    const ParseOutcome outcome = parseSource("A        CSECT\n"
                                             "         L     1,=F'1'\n"
                                             "         L     2,=F'1'\n"
                                             "         CLC   X,=C'AB'\n"
                                             "         LTORG\n"
                                             "         L     3,=F'1'\n"
                                             "         END\n");
    ASSERT_FALSE(outcome.failed) << outcome.out;
    Module& module = *outcome.module;
    // The pool stands right after its LTORG, in the section and in the statement list.
    EXPECT_EQ(sectionContents(module, "A"), (Lines{"1:CSECT", "2:L", "3:L", "4:CLC", "5:LTORG", "2:DC", "4:DC", "6:L", "7:END"}));
    Lines listed;
    for (const Instruction* statement : module.getInstructionList()) {
        listed.push_back(std::to_string(statement->getLineNo()) + ":" + statement->getOpcodeString());
    }
    EXPECT_EQ(listed, (Lines{"1:CSECT", "2:L", "3:L", "4:CLC", "5:LTORG", "2:DC", "4:DC", "6:L", "7:END"}));

    // The first pool: one statement per literal text, also in the module's statement list.
    const Instruction* pooled = module.findInstructionByLabel("=F'1'");
    // Asserted because the checks below dereference the pointer.
    ASSERT_NE(pooled, nullptr);
    EXPECT_EQ(pooled->getNameString(), "=F'1'");
    EXPECT_EQ(pooled->getOpcodeString(), "DC");
    EXPECT_EQ(pooled->getInstructionType(), I_INSTR_DC);
    // The size is still 0 after parsing, although the literal is already in its pool.
    EXPECT_EQ(pooled->getInstructionSizeInt(), 0);
    EXPECT_EQ(pooled->getSectionName(), "A");
    // Parts the literal does not state are filled in, not left null: duplication factor 1, and
    // length, scale and exponent 0. Only the program type is null and prints as a dash.
    EXPECT_EQ(operandsText(*pooled), "DATA[DATA(DEC:1,F#4,-,DEC:0/byte,DEC:0,DEC:0,[STR:1])]");
    EXPECT_EQ(pooled->getLineNo(), 2u);
    // Seven source statements plus the two literals placed by the LTORG.
    EXPECT_EQ(module.getInstructionList().size(), 9u);

    // The use after the LTORG makes a second statement, still pending; the label keeps the first.
    const InstructionList pending = module.getLiteralList();
    ASSERT_EQ(pending.size(), 1u);
    // The names are equal, so only the pointers can show that this is a different statement.
    EXPECT_NE(pending.front(), pooled);
    EXPECT_EQ(pending.front()->getNameString(), "=F'1'");
    EXPECT_EQ(pending.front()->getSectionName(), "A");
    EXPECT_EQ(pending.front()->getLineNo(), 6u);

    // Every use refers to its literal by name.
    const Instruction* use = statementOnLine(module, 3);
    EXPECT_EQ(operandsText(*use), "E[DEC:2] | E[SYM:=F'1']");
}

TEST_F(ModuleBuildingTest, LiteralsBeforeAnyControlSectionTakeTheFirstOne)
{
    const ParseOutcome later = parseSource("         L     1,=F'1'\n"
                                           "W        DSECT\n"
                                           "         L     2,=F'2'\n"
                                           "PGM      CSECT\n"
                                           "         L     3,=F'3'\n");
    ASSERT_FALSE(later.failed) << later.out;
    Lines names;
    for (const Instruction* literal : later.module->getLiteralList()) {
        names.push_back(literal->getNameString() + "@" + literal->getSectionName());
    }
    EXPECT_EQ(names, (Lines{"=F'1'@PGM", "=F'2'@PGM", "=F'3'@PGM"}));

    // With no section statement at all, the section made at the end of input takes the literal,
    // and nothing is reported.
    const ParseOutcome none = parseSource("         L     1,=F'1'\n"
                                          "         END\n");
    ASSERT_FALSE(none.failed) << none.out;
    EXPECT_EQ(none.module->getLiteralList().front()->getSectionName(), "PGM1");
    EXPECT_TRUE(newErrorReportLines().empty());
}

// Without pending literals a LTORG waits for a section like other statements. With a literal
// pending, the same position stops the parse with "no section for LTORG", as DriverTest shows.
TEST_F(ModuleBuildingTest, LtorgWithoutLiteralsBeforeAnySectionWaits)
{
    const ParseOutcome outcome = parseSource("         LTORG\n"
                                             "A        CSECT\n");
    ASSERT_FALSE(outcome.failed) << outcome.out;
    EXPECT_EQ(sectionContents(*outcome.module, "A"), (Lines{"1:LTORG", "2:CSECT"}));
}

// Sections that would collide with an existing section of another kind, and literals that no
// control section can take: an error on the statement's line, and every statement kept.
TEST_F(ModuleBuildingTest, SectionConflictsAreReportedAndLoseNothing)
{
    // The source, the one section to look at with its expected contents, and the single error line
    // the source must produce.
    struct ConflictCase {
        const char* source;
        const char* section;
        Lines contents;
        const char* error;
    };
    // An unnamed CSECT, and the end of input after END, need a control section named after the
    // module; in the first two cases PGM1 is already a dummy section. The next two name one
    // section as both kinds, once in each order. In each of these four the statements join the
    // existing section, which keeps its kind. The last has a literal but only a dummy section, so
    // nothing can take it.
    const ConflictCase cases[] = {
        {"PGM1     DSECT\n         DS    F\n         CSECT\n         LR    1,2\n", "PGM1",
         {"1:DSECT", "2:DS", "3:CSECT", "4:LR"},
         "line 3: TAVIXE2004 [E] CONTROL SECTION MUST HAVE A NAME IN TAVIX. PGM1 IS ALREADY A DUMMY SECTION"},
        {"PGM1     DSECT\n         END\n         LR    1,2\n", "PGM1",
         {"1:DSECT", "2:END", "3:LR"},
         "line 2: TAVIXE2004 [E] CONTROL SECTION MUST HAVE A NAME IN TAVIX. PGM1 IS ALREADY A DUMMY SECTION"},
        {"A        DSECT\nA        CSECT\n         LR    1,2\n", "A",
         {"1:DSECT", "2:CSECT", "3:LR"},
         "line 2: TAVIXE2016 [E] SYMBOL ALREADY DEFINED. A IS ALREADY A DUMMY SECTION"},
        {"A        CSECT\nA        DSECT\n         DS    F\n", "A",
         {"1:CSECT", "2:DSECT", "3:DS"},
         "line 2: TAVIXE2016 [E] SYMBOL ALREADY DEFINED. A IS ALREADY A CONTROL SECTION"},
        {"W        DSECT\n         L     1,=F'1'\n", "W",
         {"1:DSECT", "2:L"},
         "line 2: TAVIXE2004 [E] CONTROL SECTION MUST HAVE A NAME IN TAVIX. NO CONTROL SECTION FOR LITERAL =F'1'"},
    };
    for (const ConflictCase& c : cases) {
        SCOPED_TRACE(c.source);
        const ParseOutcome outcome = parseSource(c.source);
        // Unlike a syntax error, a conflict is reported without failing the parse.
        EXPECT_FALSE(outcome.failed) << outcome.out;
        EXPECT_EQ(sectionContents(*outcome.module, c.section), c.contents);
        // One error per case is expected, so the call has to leave out lines already returned for
        // earlier cases.
        EXPECT_EQ(newErrorReportLines(), (Lines{c.error}));
    }
}

} // namespace
} // namespace tavix::test
