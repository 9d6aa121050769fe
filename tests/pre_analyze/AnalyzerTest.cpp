// Name binding of conditional-assembly statements: variable, ordinary and
// sequence symbols, implicit declarations, and the reports of names that
// cannot be bound.
#include <gtest/gtest.h>

#include "AnalyzeHelpers.h"

using namespace tavix::preprocessor;
using namespace pretest;

namespace {

// Both texts end in a newline because they are compared with the raw stderr output, where two
// failures give the text twice. The matching records are the same words without the newline.
const std::string kAnalyzeFailed = "Analyze Failed\n";
const std::string kResolveFailed = "Expression Resolve Failed\n";

// Lines of a macro definition MACNAME with the given prototype operands and body.
std::string macroText(const std::string& name, const std::string& params, const std::string& body,
                      const std::string& nameField = "") {
    // The name field is filled up to nine characters so that the operation starts in column 10, as
    // it does after the nine blanks used without a name. The subtraction is unsigned and a blank
    // must remain, so nameField may have at most eight characters.
    std::string proto = nameField.empty() ? "        " : nameField + std::string(9 - nameField.size(), ' ');
    if (nameField.empty())
        proto += " ";
    // MEND is appended directly to the body, so each body line, the last one included, must bring
    // its own newline.
    return "         MACRO\n" + proto + name + " " + params + "\n" + body + "         MEND\n";
}

// A missing macro is reported but null is still returned, as a function with a result cannot use
// ASSERT.
Macro* child(Macro* open, const std::string& name) {
    Macro* m = open->getMacro(name);
    EXPECT_NE(m, nullptr) << name;
    return m;
}

// Runs each statement in open code on a newly built tree. Only &K and &C are declared, so names
// such as &U and &Y in the bodies are the ones that fail.
TEST(AnalyzerReports, StatementTable) {
    // Declared in every source: an arithmetic, a character symbol and two blocks.
    const std::string prelude = "         LCLA  &K\n"
                                "         LCLC  &C\n";
    // err and records are checked separately because a warning is printed without being recorded.
    struct Case {
        const char* what;
        std::string body;
        std::string err;
        std::vector<std::string> records;
    };
    const std::vector<Case> cases = {
        {"declared names bind silently",
         "&K       SETA  &K+1\n&C       SETC  '&C'.'X'\n         AIF   (&K GT 1).L\n         AGO   .L\n"
         "         ACTR  &K\n         MNOTE &K,'&C'\n.L       ANOP\n",
         "", {}},
        {"undeclared symbol in a comparison", "         AIF   (&Y GT 0).L\n.L       ANOP\n", kAnalyzeFailed,
         {"Analyze Failed"}},
        {"attribute of an undeclared symbol warns only", "         AIF   (L'&Y GT 0).L\n.L       ANOP\n",
         "W : ((3.7-3.11))Symbol Resolve Failed for ATTR EXPR\n", {}},
        {"unknown sequence symbol", "         AGO   .NOWHERE\n", kResolveFailed, {"Expression Resolve Failed"}},
        {"unknown AIF target", "         AIF   (&K EQ 0).GONE\n", kResolveFailed, {"Expression Resolve Failed"}},
        {"computed AGO selector and targets", "         AGO   (&U).A,.B\n.A       ANOP\n",
         kAnalyzeFailed + kResolveFailed, {"Analyze Failed", "Expression Resolve Failed"}},
        {"bare ACTR operand", "         ACTR  &U\n", kAnalyzeFailed, {"Analyze Failed"}},
        {"arithmetic ACTR operand reports once", "         ACTR  &U+1\n", kAnalyzeFailed, {"Analyze Failed"}},
        {"MNOTE severity and message", "         MNOTE &U1,&U2\n", kAnalyzeFailed + kAnalyzeFailed,
         {"Analyze Failed", "Analyze Failed"}},
        {"SET source", "&K       SETA  &U\n", kAnalyzeFailed, {"Analyze Failed"}},
        {"both sides of a comparison", "         AIF   (&U1 EQ &U2).L\n.L       ANOP\n",
         kAnalyzeFailed + kAnalyzeFailed, {"Analyze Failed", "Analyze Failed"}},
        {"substring operands", "&C       SETC  'ABC'(&U,&K)\n", kAnalyzeFailed, {"Analyze Failed"}},
        {"undeclared subscript of a declared target", "&K(&U)   SETA  1\n", kAnalyzeFailed,
         {"Analyze Failed"}},
        {"logical operands", "         AIF   (NOT &U).L\n.L       ANOP\n", kAnalyzeFailed, {"Analyze Failed"}},
        {"model statements are not analysed", "         LR    &U,&V\n", "", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Macro* open = build(prelude + c.body);
        Analysis run = analyzeMacro(open, nullptr);
        EXPECT_EQ(run.err, c.err);
        EXPECT_EQ(run.records, c.records);
    }
}

// &M is declared and &N is not, so the single report belongs to the second COPY. The first one is
// then checked for its binding to the declaration of &M.
TEST(AnalyzerReports, CopyMemberGivenAsVariableSymbol) {
    Macro* open = build("         LCLC  &M\n         COPY  &M\n         COPY  &N\n");
    Analysis run = analyzeMacro(open, nullptr);
    EXPECT_EQ(run.err, kAnalyzeFailed);
    EXPECT_EQ(run.records.size(), 1u);
    auto* first = findProc<CopyInstruction>(open, PROC_TYPE_COPY, 0);
    ASSERT_NE(first, nullptr);
    ASSERT_NE(first->getMemberVar(), nullptr);
    EXPECT_EQ(first->getMemberVar()->getTarget(), localDecl(open, "&M"));
}

// One unresolved sequence symbol and one undeclared variable give two records, so both sorts of
// failure are checked for the placeholder values.
TEST(AnalyzerReports, RecordsCarryNoLocation) {
    Macro* open = build("         AGO   .X\n         ACTR  &U\n");
    const size_t before = errorCount();
    analyzeMacro(open, nullptr);
    const auto& list = ErrorInformationPool::GetInstance()->GetErrorInformationList();
    // The exact count also guards the loop: with fewer records it would check too little and still
    // pass.
    ASSERT_EQ(list.size(), before + 2);
    for (size_t i = before; i < list.size(); ++i) {
        EXPECT_EQ(list[i].GetErrorCode(), -1);
        EXPECT_EQ(list[i].GetErrorFilename(), "");
        EXPECT_EQ(list[i].GetBeginLineNum(), 0u);
        EXPECT_EQ(list[i].GetEndColNum(), 0u);
    }
}

TEST(AnalyzerReports, ListOfValuesStopsAtFirstBareFailure) {
    // The bare &U fails: one report, and &K after it is not analysed.
    Macro* open = build("         LCLA  &A(3),&K\n&A(1)    SETA  1,&U,&K\n");
    // The first SET for &A is the statement with the three values 1, &U and &K.
    SetInstruction* set = findSet(open, "&A");
    ASSERT_NE(set, nullptr);
    Analysis run = analyzeMacro(open, nullptr);
    EXPECT_EQ(run.err, kAnalyzeFailed);
    EXPECT_EQ(run.records.size(), 1u);
    ASSERT_EQ(set->getSourceVec()->size(), 3u);
    // &K is declared, so only a list that stopped early can leave its target null. The tag is
    // asserted before the cast to the variable class.
    auto* third = static_cast<IdentExpression*>((*set->getSourceVec())[2]);
    ASSERT_EQ(third->getType(), EXPR_IDENT_VAR);
    EXPECT_EQ(static_cast<IdentVarExpression*>(third)->getTarget(), nullptr);

    // Inside an arithmetic expression the failure is reported there and the list goes on.
    open = build("         LCLA  &A(3),&K\n&A(1)    SETA  1,&U+1,&K\n");
    // The report and the record count are the same as for the bare &U, so the target of &K is what
    // tells the two cases apart.
    set = findSet(open, "&A");
    run = analyzeMacro(open, nullptr);
    EXPECT_EQ(run.err, kAnalyzeFailed);
    EXPECT_EQ(run.records.size(), 1u);
    third = static_cast<IdentExpression*>((*set->getSourceVec())[2]);
    EXPECT_EQ(static_cast<IdentVarExpression*>(third)->getTarget(), localDecl(open, "&K"));
}

// Calls the analyser on hand-built expressions, which shows the return value that whole statements
// hide.
TEST(AnalyzerReports, ExpressionKinds) {
    Macro* open = build("");
    Analyzer analyzer(open, nullptr);
    Node n = at(1);
    // result and err are independent. A bare identifier that cannot be bound returns false and
    // prints nothing, leaving the report to its user; an enclosing expression prints the report
    // and returns true, so one failure is not reported again further up.
    struct Case {
        const char* what;
        Expression* expr;
        bool result;
        std::string err;
    };
    // Both nodes are shared by several cases. unbound is analysed alone first and must fail again
    // as an operand afterwards.
    auto* unbound = new IdentVarExpression(&n, "&NOPE");
    auto* literal = new LitExpression(&n, LIT_TYPE_NUMERIC, "1");
    const std::vector<Case> cases = {
        {"bare unbound identifier fails silently", unbound, false, ""},
        {"literal", literal, true, ""},
        {"function", new FuncExpression(&n, "UPPER", new LitExpression(&n, LIT_TYPE_QUOTE_NONE, "'a'")), true, ""},
        {"concatenation reports its operand", new ConcatExpression(&n, literal, unbound), true, kAnalyzeFailed},
        {"unary minus", new ArithExpression(&n, ARITH_UMIN, unbound, nullptr), true, kAnalyzeFailed},
        {"duplication factor", new CharExpression(&n, new LitExpression(&n, LIT_TYPE_QUOTE_NONE, "'A'"), unbound),
         true, kAnalyzeFailed},
        {"untagged expression", new Expression(&n, EXPR_NONE), true, kAnalyzeFailed},
        {"ordinary symbol that names nothing", new IdentOrdExpression(&n, "NOSUCH"), false, ""},
        {"empty ordinary symbol", new IdentOrdExpression(&n, ""), false, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        keep(c.expr);
        testing::internal::CaptureStderr();
        EXPECT_EQ(analyzer.analyze(c.expr), c.result);
        EXPECT_EQ(testing::internal::GetCapturedStderr(), c.err);
    }
}

// The same analyser goes over the four statements 100 times. The first round declares the four
// targets and the other 99 must find them, so 4 declarations are expected and not 400.
TEST(AnalyzerImplicit, OpenCodeTargetsAreDeclaredOnceByKind) {
    Macro* open = build("&XA      SETA  1\n&XB      SETB  1\n&XC(3)   SETC  'X'\n&YA      SETA  &XA+1\n");
    Analysis run = analyzeMacro(open, nullptr, 100);
    EXPECT_EQ(run.err, "");
    EXPECT_TRUE(run.records.empty());
    std::vector<DataDecl*> implicit = implicitDecls(open);
    ASSERT_EQ(implicit.size(), 4u);
    const std::vector<std::pair<std::string, DataDeclType>> expected = {
        {"&XA", DATA_DECL_A}, {"&XB", DATA_DECL_B}, {"&XC", DATA_DECL_C}, {"&YA", DATA_DECL_A}};
    // The comparison by index also fixes the order: implicit declarations are listed in the order
    // in which their SET statements were analysed.
    for (size_t i = 0; i < expected.size(); ++i) {
        EXPECT_EQ(implicit[i]->getName(), expected[i].first);
        EXPECT_EQ(implicit[i]->getType(), expected[i].second);
        EXPECT_EQ(implicit[i]->getDim(), nullptr);  // even for the subscripted target
        EXPECT_EQ(implicit[i]->getInitValue(), nullptr);
    }
    EXPECT_EQ(findSet(open, "&XA")->getTarget()->getTarget(), implicit[0]);
    // The later reference in an expression finds the implicit declaration.
    auto* source = static_cast<ArithExpression*>(findSet(open, "&YA")->getSource());
    // The source is &XA+1, so operand 1 is the reference to &XA and must point to the very object
    // that the first statement declared.
    EXPECT_EQ(static_cast<IdentVarExpression*>(source->getOperand1())->getTarget(), implicit[0]);
}

TEST(AnalyzerImplicit, OpenCodeSymbolIsNotSeenInAMacro) {
    Macro* open = build("&X       SETA  1\n" +
                        macroText("IMPL1", "", "&Z       SETA  &X\n") + "         IMPL1\n");
    // The open code is analysed first so that &X already has its implicit declaration there.
    // Without this step the failure in the macro would say nothing about scope.
    EXPECT_EQ(analyzeMacro(open, nullptr).err, "");
    Macro* mac = child(open, "IMPL1");
    Analysis run = analyzeMacro(open, mac);
    EXPECT_EQ(run.err, kAnalyzeFailed);
    EXPECT_EQ(run.records, std::vector<std::string>{"Analyze Failed"});
    // The macro's own target is its own implicit declaration.
    ASSERT_EQ(implicitDecls(mac).size(), 1u);
    EXPECT_EQ(implicitDecls(mac)[0]->getName(), "&Z");
    // Still only &X: the failed lookup from the macro and the macro's own &Z add nothing to the
    // open code.
    EXPECT_EQ(implicitDecls(open).size(), 1u);
}

// The open code is not analysed here, so the global must be available from building the tree
// alone. An empty implicit list shows that the SET used that global and made no declaration of its
// own.
TEST(AnalyzerScope, GlobalOfTheOpenCodeIsFoundInEveryMacro) {
    Macro* open = build("         GBLA  &GSCOPE1\n" +
                        macroText("GSC1", "", "&GSCOPE1 SETA  &GSCOPE1+1\n"));
    Macro* mac = child(open, "GSC1");
    Analysis run = analyzeMacro(open, mac);
    EXPECT_EQ(run.err, "");
    EXPECT_TRUE(implicitDecls(mac).empty());
    EXPECT_EQ(findSet(mac, "&GSCOPE1")->getTarget()->getTarget(), open->findGlobalDataDecl("&GSCOPE1"));
}

// Gives each name two possible homes and checks which one is chosen: a local declaration or
// parameter comes before the name field and globals, the name field before a global, and a global
// before an implicit declaration.
TEST(AnalyzerScope, SearchOrder) {
    // &SC1: local LCLA and name field; &SC2: global only; &PG1: parameter and global;
    // &SC3n: undeclared, then a global of that name (a new name on each run:
    // globals stay for the whole process).
    static int runs = 0;
    const std::string sc3 = "&SC3N" + std::to_string(++runs);
    Macro* open = build("         GBLC  &SC2,&PG1\n" +
                        macroText("SCOPE1", "&PG1",
                                  "         LCLA  &SC1\n&SC1     SETA  1\n&SC2     SETC  'A'\n"
                                  "&PG1     SETC  'B'\n" + sc3 + " SETA  1\n",
                                  "&SC1"));
    Macro* mac = child(open, "SCOPE1");
    Analysis run = analyzeMacro(open, mac);
    EXPECT_EQ(run.err, "");
    EXPECT_EQ(findSet(mac, "&SC1")->getTarget()->getTarget(), localDecl(mac, "&SC1"));
    // &SC1 is both the name field and an LCLA symbol, so the two declarations must be distinct
    // objects for the check above to mean anything.
    EXPECT_NE(findSet(mac, "&SC1")->getTarget()->getTarget(), mac->getNameFieldDecl());
    EXPECT_EQ(findSet(mac, "&PG1")->getTarget()->getTarget(), localDecl(mac, "&PG1"));
    // The type confirms the choice: the parameter has DATA_DECL_S, whereas the global &PG1 comes
    // from a GBLC.
    EXPECT_EQ(findSet(mac, "&PG1")->getTarget()->getTarget()->getType(), DATA_DECL_S);
    EXPECT_EQ(findSet(mac, "&SC2")->getTarget()->getTarget(), open->findGlobalDataDecl("&SC2"));
    // Of the four SET targets only the numbered name was found nowhere, so it alone gets an
    // implicit declaration.
    ASSERT_EQ(implicitDecls(mac).size(), 1u);
    EXPECT_EQ(findSet(mac, sc3)->getTarget()->getTarget(), implicitDecls(mac)[0]);

    // A global of the same name, declared later, hides the implicit declaration.
    open->addGlobalDataDecl(new DataDecl(DATA_DECL_A, sc3, nullptr, nullptr));
    analyzeMacro(open, mac);
    EXPECT_EQ(findSet(mac, sc3)->getTarget()->getTarget(), open->findGlobalDataDecl(sc3));
    // The implicit declaration stays in the list. It is passed over in the lookup, not removed.
    EXPECT_EQ(implicitDecls(mac).size(), 1u);

    // The name field hides a global.
    Macro* open2 = build("         GBLC  &NF2\n" + macroText("SCOPE2", "", "&NF2     SETC  'X'\n", "&NF2"));
    Macro* mac2 = child(open2, "SCOPE2");
    EXPECT_EQ(analyzeMacro(open2, mac2).err, "");
    ASSERT_NE(mac2->getNameFieldDecl(), nullptr);
    EXPECT_EQ(findSet(mac2, "&NF2")->getTarget()->getTarget(), mac2->getNameFieldDecl());
}

TEST(AnalyzerScope, ABindingFollowsTheScopeAndLaterDeclarations) {
    // One reference analysed in turn as part of two macros that both declare
    // the name, then after a local declaration of a name it found as a global.
    static int runs = 0;
    const std::string global = "&BFG" + std::to_string(++runs);
    Macro* open = build("         GBLA  " + global + "\n" +
                        macroText("BF1", "", "         LCLA  &BFL\n&BFL     SETA  " + global + "\n") +
                        macroText("BF2", "", "         LCLA  &BFL\n"));
    Macro* first = child(open, "BF1");
    Macro* second = child(open, "BF2");
    IdentVarExpression* target = findSet(first, "&BFL")->getTarget();
    // Alternating between the macros, twice each, makes a binding kept from the previous pass
    // visible, because the same reference must change its target every time.
    for (Macro* scope : {first, second, first, second}) {
        Analyzer analyzer(open, scope);
        ASSERT_TRUE(analyzer.analyze(target));
        EXPECT_EQ(target->getTarget(), localDecl(scope, "&BFL")) << scope->getName();
    }
    auto* source = static_cast<IdentVarExpression*>(findSet(first, "&BFL")->getSource());
    // This one analyser is used before and after the local declaration is added, so it must look
    // the name up afresh and may not keep an earlier answer.
    Analyzer analyzer(open, first);
    ASSERT_TRUE(analyzer.analyze(source));
    EXPECT_EQ(source->getTarget(), open->findGlobalDataDecl(global));
    auto* local = new DataDecl(DATA_DECL_A, global, nullptr, nullptr);
    first->addDataDecl(local);
    ASSERT_TRUE(analyzer.analyze(source));
    EXPECT_EQ(source->getTarget(), local);
}

// &ABC is a prefix of &ABCD. A lookup by prefix would bind the target to &ABC and leave the
// implicit list empty.
TEST(AnalyzerScope, NamesAreComparedExactly) {
    Macro* open = build("         LCLA  &ABC\n&ABCD    SETA  &ABC\n");
    EXPECT_EQ(analyzeMacro(open, nullptr).err, "");
    ASSERT_EQ(implicitDecls(open).size(), 1u);
    EXPECT_EQ(implicitDecls(open)[0]->getName(), "&ABCD");
}

// The label .L opens two blocks, with an AGO and an AIF between them. Both must bind to the second
// block, although the first one comes before them in the text.
TEST(AnalyzerSequence, LastBlockOfALabelWins) {
    Macro* open = build(macroText("SEQ1", "",
                                  ".L       ANOP\n         AGO   .L\n         AIF   (1 EQ 1).L\n"
                                  ".L       ANOP\n         AGO   .L\n"));
    Macro* mac = child(open, "SEQ1");
    EXPECT_EQ(analyzeMacro(open, mac).err, "");
    std::vector<Block*> labelled;
    for (Block* b = mac->getBlockHead(); b != mac->getBlockTail(); b = b->getNextBlock())
        if (b->getLabel() == ".L")
            labelled.push_back(b);
    // Two separate blocks must exist, or labelled[1] below would be out of range.
    ASSERT_EQ(labelled.size(), 2u);
    auto* ago = findProc<AgoInstruction>(mac, PROC_TYPE_AGO, 0);
    EXPECT_EQ((*ago->getTargetListBegin())->getTarget(), labelled[1]);
    auto* aif = findProc<AifInstruction>(mac, PROC_TYPE_AIF, 0);
    EXPECT_EQ((*aif->getOperandVecBegin())->getTarget()->getTarget(), labelled[1]);
}

// .OPEN exists only in the open code, so the AGO in the macro is reported and its target stays
// null.
TEST(AnalyzerSequence, BlocksOfAnotherMacroAreNotSearched) {
    Macro* open = build(".OPEN    ANOP\n" + macroText("SEQ2", "", "         AGO   .OPEN\n"));
    Macro* mac = child(open, "SEQ2");
    Analysis run = analyzeMacro(open, mac);
    EXPECT_EQ(run.err, kResolveFailed);
    auto* ago = findProc<AgoInstruction>(mac, PROC_TYPE_AGO, 0);
    EXPECT_EQ((*ago->getTargetListBegin())->getTarget(), nullptr);
}

TEST(AnalyzerSequence, ABindingIsRecomputedEachTime) {
    Macro* open = build("         AGO   .L\n.L       ANOP\n");
    analyzeMacro(open, nullptr);
    auto* ago = findProc<AgoInstruction>(open, PROC_TYPE_AGO, 0);
    IdentSeqExpression* target = *ago->getTargetListBegin();
    Block* bound = target->getTarget();
    ASSERT_NE(bound, nullptr);
    // The block stays in the chain and only its label changes, so a binding kept from the first
    // analysis would still look valid.
    bound->setLabel(".GONE");
    Analysis run = analyzeMacro(open, nullptr);
    EXPECT_EQ(run.err, kResolveFailed);
    // A failed lookup clears the earlier target and does not leave the old block in place.
    EXPECT_EQ(target->getTarget(), nullptr);
}

TEST(AnalyzerOrdinary, DcAndDsNamesBind) {
    Macro* open = build("FIELD    DC    CL3'ABC'\n         LCLA  &N\n&N       SETA  L'FIELD\n" +
                        macroText("ORD1", "", "         LCLA  &M\n&M       SETA  L'FIELD\n&M       SETA  L'NONE\n"));
    Analysis run = analyzeMacro(open, nullptr);
    EXPECT_EQ(run.err, "");
    // The attribute expression wraps the ordinary symbol, so the binding to check is on its
    // reference and not on the SET source itself.
    auto* attr = static_cast<AttrExpression*>(findSet(open, "&N")->getSource());
    auto* ord = static_cast<IdentOrdExpression*>(attr->getReference());
    ASSERT_NE(ord->getTarget(), nullptr);
    EXPECT_EQ(ord->getTarget()->getName(), "FIELD");

    // In a macro the open code's symbols are found; an unknown one warns.
    Macro* mac = child(open, "ORD1");
    run = analyzeMacro(open, mac);
    // The search text starts at the closing bracket of the position, so the test does not depend
    // on the line and columns in the warning.
    EXPECT_NE(run.err.find(")Symbol Resolve Failed for ATTR EXPR\n"), std::string::npos);
    // The inner search finds the first warning and the outer one starts a character later, so npos
    // means that there is exactly one: L'NONE warns and L'FIELD does not.
    EXPECT_EQ(run.err.find("Symbol Resolve Failed", run.err.find("Symbol Resolve Failed") + 1), std::string::npos);
    EXPECT_TRUE(run.records.empty());
    auto* inMacro = static_cast<AttrExpression*>(findSet(mac, "&M")->getSource());
    // findSet returns the first SET of &M, the one with L'FIELD. Its target must be the same
    // object that the open code's reference was bound to.
    EXPECT_EQ(static_cast<IdentOrdExpression*>(inMacro->getReference())->getTarget(), ord->getTarget());
}

// An analyser built with a null macro starts in the open code, and analysing a macro moves it into
// that macro for the statements that follow.
TEST(AnalyzerMacro, MacroAnalysisMakesItCurrent) {
    Macro* open = build(macroText("CUR1", "", "         LCLA  &D(4)\n&D(1)    SETA  2\n"));
    Macro* mac = child(open, "CUR1");
    Analyzer analyzer(open, nullptr);
    EXPECT_EQ(analyzer.getCurrentMacro(), open);
    EXPECT_EQ(analyzer.getOpenCode(), open);
    EXPECT_TRUE(analyzer.analyze(mac));
    EXPECT_EQ(analyzer.getCurrentMacro(), mac);
    testing::internal::CaptureStderr();
    analyzer.analyze(findSet(mac, "&D"));
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
    // The empty error text alone would not prove the switch, since an undeclared SET target in
    // open code is declared silently. The binding to the macro's own &D does.
    EXPECT_EQ(findSet(mac, "&D")->getTarget()->getTarget(), localDecl(mac, "&D"));
}

} // namespace
