// Statement grammar: the tree built for every statement kind, syntax errors
// with their messages and records, DC/DS numbers, macro-call operand lists.
#include <gtest/gtest.h>

#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "TreePrint.h"
#include "preprocessor/AST/AST.h"
#include "preprocessor/Parser/TavixPreFactory.h"
#include "preprocessor/Parser/TavixPreGrammar.h"
#include "preprocessor/Parser/TavixPreKeyWord.h"
#include "preprocessor/Resource/ErrorInformationPool.h"

using namespace tavix;
using namespace tavix::preprocessor;
using token = TavixPreParser::token;

namespace {

struct Parsed {
    int rc = 0;
    std::string tree;     // print of the instruction the statement added, "none" without one
    size_t added = 0;     // instructions added to the factory
    std::string out;
    std::string err;
    std::vector<ErrorInformation> records;
};

Parsed parse(const std::string& text, const std::string& fileName = "")
{
    // Trees stay reachable: they live until the process ends by design.
    static std::vector<std::unique_ptr<TavixPreFactory>> factories;
    // The factory gets a raw pointer to its stream, so the streams are kept as long as the
    // factories. Holding them by unique_ptr keeps each address fixed when the vector grows.
    static std::vector<std::unique_ptr<std::istringstream>> streams;
    streams.push_back(std::make_unique<std::istringstream>(""));
    factories.push_back(std::make_unique<TavixPreFactory>(fileName, streams.back().get()));
    TavixPreFactory& factory = *factories.back();

    Parsed result;
    // The pool is shared by the process and is not cleared here, so its size before the parse
    // marks where this statement's records begin. With 3 records before and 4 after, only the one
    // at index 3 is copied below.
    const size_t before = ErrorInformationPool::GetInstance()->GetErrorInformationList().size();
    testing::internal::CaptureStdout();
    testing::internal::CaptureStderr();
    result.rc = factory.parseStatement(text);
    result.err = testing::internal::GetCapturedStderr();
    result.out = testing::internal::GetCapturedStdout();
    result.tree = printInst(factory.getCurrentInst());
    // A null list counts as 0 instructions instead of being dereferenced.
    result.added = factory.getInstructionList() ? factory.getInstructionList()->size() : 0;
    const auto& list = ErrorInformationPool::GetInstance()->GetErrorInformationList();
    result.records.assign(list.begin() + static_cast<long>(before), list.end());
    return result;
}

class GrammarTest : public testing::Test {
protected:
    static void SetUpTestSuite()
    {
        // Registration decides how an operation is parsed: MAC gives an MCALL tree, while an
        // unknown name such as MYMAC gives a PROTO tree. The keyword table is shared by the
        // process, so registering once for the suite is enough.
        TavixPreKeyWord::getReference()->addKeyWord("MAC", token::MACRO_NAME);
    }
};

struct TreeCase {
    const char* text;
    const char* tree;
};

// Expressions print in prefix form, with u- and u+ as the unary signs; in operand lists a lone -
// stands for an omitted value. In &A+&B*&C/2 the multiplication is built first, then the division
// by 2, then the sum, giving (+ &A (/ (* &B &C) 2)). In DC and DS rows a number that is left out
// or given as an expression prints as -1, so (N)A(X) shows dup=-1, while 0LQ shows dup=0.
const TreeCase kTreeCases[] = {
    // SET statements and expression precedence.
    {"&A SETA 1", "SETA &A = 1"},
    {"&A(1) SETA 5", "SETA &A(1) = 5"},
    {"&A(1) SETA 1,2", "SETA &A(1) = [1,2]"},
    {"&A(&I,2) SETC 'X','Y','Z'", "SETC &A(&I,2) = [CHAR('X'),CHAR('Y'),CHAR('Z')]"},
    {"&(P&N) SETA 1", "SETA &(P&N) = 1"},
    {"&A SETA (&A+1)*2 REMARK", "SETA &A = (* (+ &A 1) 2)"},
    {"&A SETA -&A*&B", "SETA &A = (* (u- &A) &B)"},
    {"&A SETA +&A", "SETA &A = (u+ &A)"},
    {"&A SETA &A-&B-&C", "SETA &A = (- (- &A &B) &C)"},
    {"&A SETA &A+&B*&C/2", "SETA &A = (+ &A (/ (* &B &C) 2))"},
    {"&A SETA ((&A))", "SETA &A = &A"},
    {"&A SETA X'FF'+B'101'+C'A'+G'<>'", "SETA &A = (+ (+ (+ X'FF' B'101') C'A') G'<>')"},
    {"&A SETA L'&X+K'&P(2)+T'X+N'&SYSLIST(1,2)",
     "SETA &A = (+ (+ (+ L'&X K'&P(2)) T'ord:X) N'&SYSLIST(1,2))"},
    {"&A SETA D'X+O'MVC+I'&F+S'&G", "SETA &A = (+ (+ (+ D'ord:X O'ord:MVC) I'&F) S'&G)"},
    {"&B SETB (&X AND &Y AND &Z)", "SETB &B = (AND (AND &X &Y) &Z)"},
    {"&B SETB ((&X AND &Y) OR &Z)", "SETB &B = (OR (AND &X &Y) &Z)"},
    {"&B SETB (NOT &A)", "SETB &B = (NOT &A)"},
    {"&B SETB (&X XOR &Y)", "SETB &B = (XOR &X &Y)"},
    {"&B SETB &A OR &B AND &C", "SETB &B = (OR &A (AND &B &C))"},
    {"&B SETB &A AND &B XOR &C", "SETB &B = (AND &A (XOR &B &C))"},
    {"&B SETB NOT &A AND &B", "SETB &B = (AND (NOT &A) &B)"},
    {"&B SETB NOT &A EQ 1", "SETB &B = (NOT (EQ &A 1))"},
    {"&B SETB &A EQ &B EQ &C", "SETB &B = (EQ (EQ &A &B) &C)"},
    {"&B SETB (&A NE 1) OR (&B GT 2)", "SETB &B = (NE &A 1)"}, // a blank after a group starts the remark
    {"&B SETB (&A NE 1)OR(&B GT 2)", "SETB &B = (OR (NE &A 1) (GT &B 2))"},
    {"&B SETB &A LE 1 OR &A LT 2 OR &A GE 3", "SETB &B = (OR (OR (LE &A 1) (LT &A 2)) (GE &A 3))"},
    {"&B SETB (&A+1 EQ 2)", "SETB &B = (EQ (+ &A 1) 2)"},
    {"&C SETC 'AB'(1,1)'CD'", "SETC &C = (. CHAR('AB'(1,1)) CHAR('CD'))"},
    {"&C SETC (3)'AB'(2,*)", "SETC &C = CHAR((3)'AB'(2,*))"},
    {"&C SETC 'AB'(2,*)", "SETC &C = CHAR('AB'(2,*))"},
    {"&C SETC (2)'AB'", "SETC &C = CHAR((2)'AB')"},
    {"&C SETC (&N)'AB'(1,&L)", "SETC &C = CHAR((&N)'AB'(1,&L))"},
    {"&C SETC 'A'.'B'.'C'", "SETC &C = (. (. CHAR('A') CHAR('B')) CHAR('C'))"},
    {"&C SETC 'IT''S &X'", "SETC &C = CHAR('IT''S &X')"},
    {"&C SETC UPPER('ab')", "SETC &C = FUNC UPPER('ab')"},
    // Branches.
    {".L1 AIF (&A EQ 1).NEXT", "AIF .L1 [(EQ &A 1) -> seq:.NEXT]"},
    {" AIF (&A EQ 1).L1,(&B).L2", "AIF [(EQ &A 1) -> seq:.L1][&B -> seq:.L2]"},
    {" AIF ((&X AND &Y)).L", "AIF [(AND &X &Y) -> seq:.L]"},
    {" AIF (&A).L REMARK TEXT", "AIF [&A -> seq:.L]"},
    {" AGO .L1", "AGO [seq:.L1]"},
    {".S AGO (&I).L1,.L2", "AGO .S index=&I [seq:.L1][seq:.L2]"},
    {".X ACTR 100", "ACTR .X 100"},
    {" ACTR &N*2", "ACTR (* &N 2)"},
    {".Y ANOP", "ANOP .Y "},
    {" ANOP", "ANOP "},
    // Declarations.
    {" GBLA &A", "GBLA [&A]"},
    {" GBLB &A,&B", "GBLB [&A][&B]"},
    {" GBLC &A,&B(10)", "GBLC [&A][&B(10)]"},
    {".G LCLA &N", "LCLA .G [&N]"},
    {" LCLB &F(X'10')", "LCLB [&F(X'10')]"},
    {" LCLC &S(C'A')", "LCLC [&S(C'A')]"},
    // Macro-definition statements, MNOTE, COPY, OPSYN.
    {" MACRO", "MACRO"},
    {" MEND", "MEND "},
    {".Z MEND", "MEND .Z "},
    {" MEXIT", "MEXIT "},
    {".E MEXIT", "MEXIT .E "},
    {" MNOTE 8,'TEXT'", "MNOTE sev=8 CHAR('TEXT')"},
    {" MNOTE *,'TEXT'", "MNOTE sev=* CHAR('TEXT')"},
    {" MNOTE 'TEXT'", "MNOTE CHAR('TEXT')"},
    {" MNOTE ,'TEXT'", "MNOTE CHAR('TEXT')"},
    {".M MNOTE &S+1,'A'.'B'", "MNOTE .M sev=(+ &S 1) (. CHAR('A') CHAR('B'))"},
    {".M MNOTE *,'X'", "MNOTE .M sev=* CHAR('X')"},
    {".M MNOTE 'X'", "MNOTE .M CHAR('X')"},
    {".M MNOTE ,'X'", "MNOTE .M CHAR('X')"},
    {" COPY MEMBER", "COPY MEMBER"},
    {" COPY &M", "COPY &M"},
    {".C COPY MEMBER", "COPY .C MEMBER"},
    {".C COPY &M", "COPY .C &M"},
    {" ++INCLUDE MEMBER", "COPY MEMBER"},
    {".I ++INCLUDE &M", "COPY .I &M"},
    {"X OPSYN", "OPSYN ord:X"},
    {"X OPSYN MVC", "OPSYN ord:X ord:MVC"},
    {"&V OPSYN MVC", "OPSYN &V ord:MVC"},
    // Prototypes.
    {" MYMAC", "PROTO MYMAC"},
    {" MYMAC ,", "PROTO MYMAC"},
    {"&N MYMAC", "PROTO &N MYMAC"},
    {"&N MYMAC ,", "PROTO &N MYMAC"},
    {"&L MYMAC &A,&B=5,&C=(X,Y)", "PROTO &L MYMAC [&A] [&B=5] [&C=(X,Y)]"},
    {" MYMAC &K=,&J==X,&I=(A,(B,C)),&H=()", "PROTO MYMAC [&K=-] [&J==X] [&I=(A,(B,C))] [&H=(-)]"},
    {"&A SETAF &B", "PROTO &A SETAF [&B]"},
    // Macro calls.
    {" MAC", "MCALL MAC"},
    {"LAB MAC", "MCALL ord:LAB MAC"},
    {" MAC A,,B", "MCALL MAC [A] [-] [B]"},
    {" MAC ,", "MCALL MAC [-]"},
    {" MAC ,,", "MCALL MAC [-] [-]"},
    {" MAC ,A", "MCALL MAC [-] [A]"},
    {" MAC A,", "MCALL MAC [A] [-]"},
    {" MAC ,,A", "MCALL MAC [-] [-] [A]"},
    {" MAC ,A,B", "MCALL MAC [-] [A] [B]"},
    {" MAC A,B,,", "MCALL MAC [A] [B] [-] [-]"},
    {" MAC K=(A,(B,C)),=F'1'", "MCALL MAC [&K=(A,(B,C))] [=F'1']"},
    {" MAC K=A=B", "MCALL MAC [&K=A=B]"},
    {" MAC K=A=B=C", "MCALL MAC [&K=A=B=C]"},
    {" MAC K==X,J=", "MCALL MAC [&K==X] [&J=-]"},
    {" MAC (A,B,C)", "MCALL MAC [(A,B,C)]"},
    {" MAC ()", "MCALL MAC [(-)]"},
    {" MAC (A,,B),(,)", "MCALL MAC [(A,-,B)] [(-,-)]"},
    {" MAC (A,=B,K=C,(D))", "MCALL MAC [(A,=B,K=C,(D))]"},
    {" MAC (A) B", "MCALL MAC [(A)]"},
    {" MAC X(1,(2)),'A B'", "MCALL MAC [X(1,(2))] ['A B']"},
    {"LAB MAC A,B=(1,2),C'X Y',K=L'Z,(A,(B)),X(1)",
     "MCALL ord:LAB MAC [A] [&B=(1,2)] [C'X Y'] [&K=L'Z] [(A,(B))] [X(1)]"},
    // DC and DS: the first operand describes the statement.
    {"X DC 3F'1',H'2'", "DCDS DC name=X type=5 dup=3 len=-1 scale=-1 exp=-1 nominal='1'"},
    {" DS CL.12", "DCDS NONE name= type=1 dup=-1 len=12 bit scale=-1 exp=-1 nominal="},
    {" DC (N)A(X)", "DCDS NONE name= type=12 dup=-1 len=-1 scale=-1 exp=-1 nominal="},
    {"X DC 2CL8'ABC',A(Y+(Z))", "DCDS DC name=X type=1 dup=2 len=8 scale=-1 exp=-1 nominal='ABC'"},
    {"Y DS (N)CL(L'X)", "DCDS DS name=Y type=1 dup=-1 len=-1 scale=-1 exp=-1 nominal="},
    {"P DS PL8S2E3", "DCDS DS name=P type=10 dup=-1 len=8 scale=2 exp=3 nominal="},
    {"F DC FP(7)'1'", "DCDS DC name=F type=5 dup=-1 len=-1 scale=-1 exp=-1 nominal='1'"},
    {"B DC XL.(N)'1'", "DCDS DC name=B type=3 dup=-1 len=-1 scale=-1 exp=-1 nominal='1'"},
    {"Q DS 0LQ", "DCDS DS name=Q type=32 dup=0 len=-1 scale=-1 exp=-1 nominal="},
    {"S DC SY(X)", "DCDS DC name=S type=40 dup=-1 len=-1 scale=-1 exp=-1 nominal="},
    {"D DC cl8'A'", "DCDS DC name=D type=1 dup=-1 len=8 scale=-1 exp=-1 nominal='A'"},
    // A variable symbol alone.
    {"&A", "VAR &A"},
    {"&A(1,&B)", "VAR &A(1,&B)"},
};

// Besides the tree, each row must leave exactly one instruction in the factory and no error
// record. The checks are EXPECTs, so a failing row does not hide the rows after it.
TEST_F(GrammarTest, EveryStatementKindBuildsItsTree)
{
    for (const TreeCase& c : kTreeCases) {
        SCOPED_TRACE(c.text);
        Parsed p = parse(c.text);
        EXPECT_EQ(p.rc, 0) << p.err;
        EXPECT_EQ(p.tree, c.tree);
        EXPECT_EQ(p.added, 1u);
        EXPECT_TRUE(p.records.empty()) << p.err;
    }
}

struct ErrorCase {
    const char* text;
    const char* message;
    const char* added; // tree already handed to the factory, "none" without one
};

// Messages are compared exactly, so a grammar change that alters what may follow a token can
// change these strings. A tree can survive the error: in &A SETA 1,2 the statement is complete
// after the 1 and already with the factory when the comma arrives, so SETA &A = 1 remains. In ((&X
// AND &Y)) the error comes before the statement is complete, and nothing is handed over.
const ErrorCase kErrorCases[] = {
    {"&A SETA 1,2", "syntax error, unexpected COMMA, expecting TOK_EOF", "SETA &A = 1"},
    {"&B SETB ((&X AND &Y))", "syntax error, unexpected RIGHT_PARAN, expecting OR or AND or XOR", "none"},
    {"&C SETC 'A'.&D", "syntax error, unexpected VARIABLE_SYMBOL, expecting QUOTED_STRING or LEFT_PARAN", "none"},
    {"&C SETC UPPER(&X)", "syntax error, unexpected VARIABLE_SYMBOL, expecting QUOTED_STRING", "none"},
    {" LCLA &A(&N)", "syntax error, unexpected VARIABLE_SYMBOL", "none"},
    {".L MAC A", "syntax error, unexpected MACRO_NAME", "none"},
    {"&V MAC A", "syntax error, unexpected MACRO_NAME, expecting TOK_EOF", "VAR &V"},
    {"&A SETAF 1", "syntax error, unexpected SYMBOLIC_VALUE, expecting TOK_EOF", "PROTO &A SETAF"},
    {" MAC A B", "syntax error, unexpected SYMBOLIC_VALUE, expecting TOK_EOF", "MCALL MAC [A]"},
    {" AGO", "syntax error, unexpected TOK_EOF, expecting SEQUENCE_SYMBOL or LEFT_PARAN", "none"},
    {" AIF (&A)", "syntax error, unexpected TOK_EOF, expecting SEQUENCE_SYMBOL", "none"},
    {" COPY", "syntax error, unexpected TOK_EOF, expecting ORDINARY_SYMBOL or VARIABLE_SYMBOL", "none"},
    {" SETA 1", "syntax error, unexpected SETA", "none"},
    {"", "syntax error, unexpected TOK_EOF", "none"},
};

TEST_F(GrammarTest, SyntaxErrorsReportTheirMessageAndRecord)
{
    for (const ErrorCase& c : kErrorCases) {
        SCOPED_TRACE(c.text);
        Parsed p = parse(c.text, "PROG");
        EXPECT_EQ(p.rc, 1);
        EXPECT_EQ(p.tree, c.added);
        ASSERT_EQ(p.records.size(), 1u) << p.err;
        EXPECT_EQ(p.records[0].GetErrorString(), c.message);
        EXPECT_EQ(p.records[0].GetErrorCode(), 1006);
        EXPECT_EQ(p.records[0].GetErrorFilename(), "PROG");
        // One line: location, " : ", message.
        EXPECT_NE(p.err.find(std::string(" : ") + c.message + "\n"), std::string::npos) << p.err;
        EXPECT_EQ(p.err.rfind("PROG:0.", 0), 0u) << p.err;
    }
}

// Columns count from 1, and the end column is one past the token. In &A SETA 1,2 the comma stands
// in column 10, so the record holds 10 and 11 while the printed location shows only 10. The
// surplus closing parenthesis of the second statement is its 21st character.
TEST_F(GrammarTest, SyntaxErrorLocationIsTheOffendingToken)
{
    Parsed p = parse("&A SETA 1,2", "PROG");
    EXPECT_EQ(p.err, "PROG:0.10 : syntax error, unexpected COMMA, expecting TOK_EOF\n");
    ASSERT_EQ(p.records.size(), 1u);
    EXPECT_EQ(p.records[0].GetBeginColNum(), 10u);
    EXPECT_EQ(p.records[0].GetEndColNum(), 11u);

    Parsed q = parse("&B SETB ((&X AND &Y))", "PROG");
    EXPECT_EQ(q.err, "PROG:0.21 : syntax error, unexpected RIGHT_PARAN, expecting OR or AND or XOR\n");

    // At the end of the text there is no token to point at, so the location is one past the last
    // character: COPY fills columns 2 to 5, which gives 6.
    Parsed r = parse(" COPY", "PROG");
    EXPECT_EQ(r.err, "PROG:0.6 : syntax error, unexpected TOK_EOF, expecting ORDINARY_SYMBOL or VARIABLE_SYMBOL\n");
}

// Calls reportSyntaxError directly, so that the printed forms can be tested without statements
// that would cause them. The end column is exclusive in the location but inclusive in print: 10 to
// 13 prints as 10-12, and 10 to 11 shrinks to a single 10. The end line appears only when it
// differs from the begin line, and the end file when the files differ.
TEST(SyntaxErrorReport, LocationFormats)
{
    const std::string prog = "PROG";
    const std::string other = "OTHER";
    struct Case {
        TavixPreParser::location_type loc;
        const char* printed;
    };
    std::vector<Case> cases;
    // A position keeps the address of the file name, so prog and other must outlive the cases.
    auto at = [](const std::string* file, int line, int col) { return tavix::preprocessor::position(file, line, col); };
    cases.push_back({{at(&prog, 7, 10), at(&prog, 7, 13)}, "PROG:7.10-12"});
    cases.push_back({{at(&prog, 7, 10), at(&prog, 7, 11)}, "PROG:7.10"});
    cases.push_back({{at(&prog, 7, 10), at(&prog, 8, 3)}, "PROG:7.10-8.2"});
    cases.push_back({{at(&prog, 7, 10), at(&other, 9, 4)}, "PROG:7.10-OTHER:9.3"});
    // An end column of 0 is not lowered by one; it prints as 0.
    cases.push_back({{at(&prog, 7, 0), at(&prog, 7, 0)}, "PROG:7.0"});
    for (const Case& c : cases) {
        testing::internal::CaptureStderr();
        reportSyntaxError(c.loc, "syntax error");
        EXPECT_EQ(testing::internal::GetCapturedStderr(), std::string(c.printed) + " : syntax error\n");
        // The newest record is the one just reported. It keeps the raw columns: the first case
        // prints 12 as its end but stores 13.
        const ErrorInformation& rec = ErrorInformationPool::GetInstance()->GetErrorInformationList().back();
        EXPECT_EQ(rec.GetErrorCode(), 1006);
        EXPECT_EQ(rec.GetErrorFilename(), "PROG");
        EXPECT_EQ(rec.GetBeginLineNum(), 7u);
        EXPECT_EQ(rec.GetBeginColNum(), static_cast<uint32_t>(c.loc.begin.column));
        EXPECT_EQ(rec.GetEndLineNum(), static_cast<uint32_t>(c.loc.end.line));
        EXPECT_EQ(rec.GetEndColNum(), static_cast<uint32_t>(c.loc.end.column));
    }
}

// Reading from a stream gives real line numbers, unlike the text form used by parse(). Columns
// still refer to the joined statement text, where a run of blanks between fields counts as one,
// not to the card.
TEST_F(GrammarTest, NodesCarryTheStatementLineAndColumns)
{
    // SETA stands in columns 10 to 13 of the card but is reported at 2-5, because the nine leading
    // blanks count as one.
    std::istringstream source("         SETA  1\n&A       SETA  &B+1\n");
    TavixPreFactory factory("SRC", &source);
    testing::internal::CaptureStderr();
    const int rc = factory.parseStatement();
    const std::string err = testing::internal::GetCapturedStderr();
    ASSERT_EQ(rc, 1) << err;
    EXPECT_NE(err.find("SRC:1.2-5 : syntax error, unexpected SETA"), std::string::npos) << err;

    std::istringstream good("* comment\n&A       SETA  &B+1\n");
    TavixPreFactory second("SRC", &good);
    ASSERT_EQ(second.parseStatement(), 0);
    auto* set = static_cast<SetInstruction*>(second.getCurrentInst());
    ASSERT_NE(set, nullptr);
    EXPECT_EQ(set->getFileName(), "SRC");
    EXPECT_EQ(set->getBeginLineNo(), 2u);
    EXPECT_EQ(set->getBeginCharPos(), 1u);
    EXPECT_EQ(set->getEndLineNo(), 2u);
    EXPECT_EQ(set->getEndCharPos(), 13u); // "&A SETA &B+1" ends before column 13
    Expression* source_ = set->getSource();
    EXPECT_EQ(source_->getBeginCharPos(), 9u);
    EXPECT_EQ(source_->getEndCharPos(), 13u);
}

// A number too large for a 32-bit int is reported, yet the parse returns 0 and the tree is kept.
// The field then prints -1, the same as for an omitted number, so only the message and the record
// show that a value was given.
TEST_F(GrammarTest, OversizedDcNumbersAreReportedButTheStatementIsKept)
{
    Parsed p = parse("X DC 99999999999F'1'");
    EXPECT_EQ(p.rc, 0);
    EXPECT_EQ(p.tree, "DCDS DC name=X type=5 dup=-1 len=-1 scale=-1 exp=-1 nominal='1'");
    EXPECT_EQ(p.err, "Conversion fail\n");
    ASSERT_EQ(p.records.size(), 1u);
    EXPECT_EQ(p.records[0].GetErrorString(), "Conversion fail");
    EXPECT_EQ(p.records[0].GetErrorCode(), -1);

    // Both sides of the limit: 2147483648 is one above the largest int and is reported, while
    // 2147483647 is accepted as the length.
    Parsed q = parse(" DS CL2147483648");
    EXPECT_EQ(q.rc, 0);
    ASSERT_EQ(q.records.size(), 1u);
    Parsed r = parse(" DS CL2147483647");
    EXPECT_EQ(r.tree, "DCDS NONE name= type=1 dup=-1 len=2147483647 scale=-1 exp=-1 nominal=");
    EXPECT_TRUE(r.records.empty());
}

// The scanner reports the ? with code 1000 and drops it, so the parser sees &A SETA 1 and returns
// 0. The return code alone does not show the error.
TEST_F(GrammarTest, ScannerErrorsFailTheRunButTheStatementParses)
{
    Parsed p = parse("&A SETA 1?");
    EXPECT_EQ(p.rc, 0);
    EXPECT_EQ(p.tree, "SETA &A = 1");
    ASSERT_EQ(p.records.size(), 1u);
    EXPECT_EQ(p.records[0].GetErrorCode(), 1000);
}

TEST_F(GrammarTest, MacroCallOperandPositions)
{
    Parsed p = parse(" MAC ,A");
    ASSERT_EQ(p.rc, 0);
    // The empty argument sits at the leading comma.
    static std::unique_ptr<TavixPreFactory> keep = std::make_unique<TavixPreFactory>();
    // parse() returns only text, so the statement is parsed again by a factory whose objects the
    // test can reach.
    ASSERT_EQ(keep->parseStatement(" MAC ,A"), 0);
    auto* call = static_cast<MCallInstruction*>(keep->getCurrentInst());
    ASSERT_EQ(call->getParameterListSize(), 2u);
    MacroParameter* first = *call->getParameterListBegin();
    // The comma is the sixth character, after a blank, MAC and a blank, and the empty argument
    // takes its span from 6 to 7.
    EXPECT_EQ(first->getBeginCharPos(), 6u);
    EXPECT_EQ(first->getEndCharPos(), 7u);
    EXPECT_EQ(first->getInitValue()->getValue(), "");
    // A positional argument has no parameter symbol; a keyword operand such as K= has &K here.
    EXPECT_EQ(first->getParam(), nullptr);
    MacroParameter* second = *(call->getParameterListBegin() + 1);
    EXPECT_EQ(second->getInitValue()->getValue(), "A");
    EXPECT_FALSE(second->getInitValue()->getHelpParsing());
}

// A parenthesised operand becomes one value that holds a list, and a nested group is one element
// of it: (A,B,(C,D),E) has 4 elements, the third with 2 of its own. The outer value has no text
// itself; toString() gives the source form back.
TEST_F(GrammarTest, SublistsAreFlatAndFinished)
{
    static std::unique_ptr<TavixPreFactory> keep = std::make_unique<TavixPreFactory>();
    ASSERT_EQ(keep->parseStatement(" MAC K=(A,B,(C,D),E)"), 0);
    auto* call = static_cast<MCallInstruction*>(keep->getCurrentInst());
    ASSERT_EQ(call->getParameterListSize(), 1u);
    MacroParameter* k = *call->getParameterListBegin();
    ASSERT_NE(k->getParam(), nullptr);
    EXPECT_EQ(k->getParam()->getData(), "&K");
    EXPECT_EQ(k->getParam()->getSubscript(), nullptr);
    MacroParamValue* list = k->getInitValue();
    EXPECT_FALSE(list->getHelpParsing());
    EXPECT_EQ(list->getValue(), "");
    ASSERT_EQ(list->getValueListSize(), 4u);
    MacroParamValue* nested = (*list->getValueList())[2];
    EXPECT_FALSE(nested->getHelpParsing());
    EXPECT_EQ(nested->getValueListSize(), 2u);
    EXPECT_EQ(list->toString(), "(A,B,(C,D),E)");
}

// Each parse() call builds a new factory, so anything carried into the second statement would have
// to be kept outside the factory. A comma left over from the first statement would disturb the
// single [-] expected before A.
TEST_F(GrammarTest, FailedCallLeavesNoCommaStateForTheNextStatement)
{
    // A leading comma alone, then a syntax error in the same statement.
    Parsed bad = parse(" MAC ,,)");
    EXPECT_EQ(bad.rc, 1);
    Parsed next = parse(" MAC ,A,B");
    EXPECT_EQ(next.tree, "MCALL MAC [-] [A] [B]");
}

// Relies on the trace texts of the tools: Bison writes Reducing when it applies a rule, and flex
// writes --accepting rule when a pattern matches.
TEST_F(GrammarTest, ScannerAndParserTracesGoToStandardError)
{
    static std::unique_ptr<TavixPreFactory> keep = std::make_unique<TavixPreFactory>();
    keep->setTraceParsing(true);
    testing::internal::CaptureStderr();
    ASSERT_EQ(keep->parseStatement("&A SETA 1"), 0);
    const std::string trace = testing::internal::GetCapturedStderr();
    EXPECT_NE(trace.find("Reducing"), std::string::npos) << trace;
    EXPECT_EQ(printInst(keep->getCurrentInst()), "SETA &A = 1");
    // Must be off before the scanner is traced, or the check that Reducing is absent would fail.
    keep->setTraceParsing(false);

    keep->setTraceScanning(true);
    testing::internal::CaptureStderr();
    ASSERT_EQ(keep->parseStatement("&B SETA 2"), 0);
    const std::string scanTrace = testing::internal::GetCapturedStderr();
    EXPECT_NE(scanTrace.find("--accepting rule"), std::string::npos) << scanTrace;
    EXPECT_EQ(scanTrace.find("Reducing"), std::string::npos) << scanTrace;
}

} // namespace

namespace {

// One card: text in columns 1-71, continuation mark in column 72.
std::string card(const std::string& text, bool continued = false)
{
    std::string line = text;
    // Shorter text is filled with blanks so that the mark lands in column 72; text beyond 71
    // characters is cut.
    line.resize(71, ' ');
    return line + (continued ? "X" : "") + "\n";
}

// Prints each instruction with the line it begins on, leaving out comments and model statements. A
// factory without a list gives an empty result. The two blanks in "MEND  @8" are the one that
// printInst leaves after an unnamed MEND and the one added here.
std::vector<std::string> procStatements(TavixPreFactory& factory)
{
    std::vector<std::string> out;
    if (factory.getInstructionList() == nullptr)
        return out;
    for (Instruction* inst : *factory.getInstructionList())
        if (inst->getType() != INST_TYPE_MODEL && inst->getType() != INST_TYPE_COMMENT)
            out.push_back(printInst(inst) + " @" + std::to_string(inst->getBeginLineNo()));
    return out;
}

// A mark in column 72 joins the next card, whose text resumes in column 16, and the statement
// keeps the line of its first card. The prototype on cards 2 and 3 is therefore listed at 2, and
// SETC follows at 4. The AIF on cards 5 and 6 shows that a continued remark is dropped as a whole.
// The CONT call on cards 9 and 10 has no entry in the expected list.
TEST_F(GrammarTest, StatementsContinuedOverCardsParseAsOne)
{
    const std::string text = card("         MACRO") +
                             card("&L       CONT  &A,&B=5,", true) +
                             card("               &C=(X,Y)") +
                             card("&X       SETC  'ABC'.'DEF'             A REMARK") +
                             card(".L1      AIF   (&A EQ 1).NEXT  REMARK THAT GOES ON", true) +
                             card("               TO THE NEXT CARD") +
                             card("         MNOTE 4,'MESSAGE'") +
                             card("         MEND") +
                             card("         CONT  1,,K=(A,", true) +
                             card("               B)");
    std::istringstream source(text);
    TavixPreFactory factory("CARDS", &source);
    testing::internal::CaptureStderr();
    const int rc = factory.parseStatement();
    const std::string err = testing::internal::GetCapturedStderr();
    ASSERT_EQ(rc, 0) << err;
    const std::vector<std::string> expected = {
        "MACRO @1",
        "PROTO &L CONT [&A] [&B=5] [&C=(X,Y)] @2",
        "SETC &X = (. CHAR('ABC') CHAR('DEF')) @4",
        "AIF .L1 [(EQ &A 1) -> seq:.NEXT] @5",
        "MNOTE sev=4 CHAR('MESSAGE') @7",
        "MEND  @8",
    };
    EXPECT_EQ(procStatements(factory), expected) << err;
}

} // namespace
