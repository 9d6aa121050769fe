// Statement scanner: tokens per start condition, the keyword table, invalid
// characters and the characters copied to the output stream.
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "preprocessor/Parser/TavixPreKeyWord.h"
#include "preprocessor/Parser/TavixPreScanner.h"
#include "preprocessor/Resource/ErrorInformationPool.h"

using namespace tavix;
using namespace tavix::preprocessor;
using token = TavixPreParser::token;

// The tree and pools live until the process ends by design.
extern "C" const char* __asan_default_options()
{
    // AddressSanitizer calls this hook, when it is linked in, for its default options. Only leak
    // detection is turned off here; its other checks are not touched.
    return "detect_leaks=0";
}

namespace {

// Locations refer to this string by address, so it must outlive the scans.
const std::string kFile = "F";

std::string kindName(int kind)
{
    // Bison numbers token kinds and symbol kinds separately; by_kind maps the first to the second,
    // which symbol_name expects.
    return TavixPreParser::symbol_name(
        TavixPreParser::by_kind(static_cast<TavixPreParser::token_kind_type>(kind)).kind());
}

// Tells which kinds print with their text, as in VARIABLE_SYMBOL(&A) against a bare PLUS. scan()
// dereferences the token's value when this is true, so a kind may be listed only if the scanner
// sets a text for it.
bool showsText(int kind)
{
    switch (kind) {
    case token::ORDINARY_SYMBOL:
    case token::VARIABLE_SYMBOL:
    case token::SEQUENCE_SYMBOL:
    case token::QUOTED_STRING:
    case token::DECIMAL_INTEGER:
    case token::SYMBOLIC_VALUE:
    case token::ABS_EXPR:
    case token::MACRO_NAME:
        return true;
    default:
        // The attribute kinds are matched as a range, which works as long as LEN_ATTR to TYP_ATTR
        // stay next to each other in the token list.
        return kind >= token::LEN_ATTR && kind <= token::TYP_ATTR;
    }
}

struct Scan {
    std::string tokens;                  // "KIND" or "KIND(text)" joined by blanks
    std::vector<std::pair<int, int>> columns; // begin and end column of each token
    std::string echoed;                  // what went to the output stream
    std::string out;                     // standard output
    std::string err;                     // standard error
    std::vector<ErrorInformation> records;
};

// Runs a fresh scanner over the text until it returns 0 and joins the tokens into one line. No
// parser takes part, so token sequences that the grammar would refuse can be tested too. As the
// error pool is shared, only records added during this scan are copied.
Scan scan(const std::string& text)
{
    Scan result;
    const size_t before = ErrorInformationPool::GetInstance()->GetErrorInformationList().size();
    std::istringstream in(text);
    std::ostringstream echo;
    TavixPreScanner scanner(&in, &echo);
    TavixPreParser::location_type loc;
    loc.initialize(&kFile, 3, 1);
    testing::internal::CaptureStdout();
    testing::internal::CaptureStderr();
    // Bounds the loop in case the scanner never reports the end; tokens after the 200th would be
    // left out.
    for (int guard = 0; guard < 200; ++guard) {
        // Cleared for each token: a kind that sets no value leaves null, and the delete below then
        // does nothing.
        TavixPreParser::semantic_type value = nullptr;
        const int kind = scanner.lex(&value, &loc);
        if (kind == 0)
            break;
        auto* textValue = static_cast<std::string*>(value);
        if (!result.tokens.empty())
            result.tokens += " ";
        result.tokens += kindName(kind);
        if (showsText(kind))
            result.tokens += "(" + *textValue + ")";
        // lex updates loc in place, so the columns are copied before the next token; the end is
        // one past the last character.
        result.columns.emplace_back(loc.begin.column, loc.end.column);
        delete textValue;
    }
    result.out = testing::internal::GetCapturedStdout();
    result.err = testing::internal::GetCapturedStderr();
    result.echoed = echo.str();
    const auto& list = ErrorInformationPool::GetInstance()->GetErrorInformationList();
    result.records.assign(list.begin() + static_cast<long>(before), list.end());
    return result;
}

class ScannerTest : public testing::Test {
protected:
    static void SetUpTestSuite()
    {
        // With MAC registered, its operands are read as call operands; an unregistered name such
        // as MYMAC comes out as ORDINARY_SYMBOL.
        TavixPreKeyWord::getReference()->addKeyWord("MAC", token::MACRO_NAME);
    }
};

struct TokenCase {
    const char* text;
    const char* tokens;
};

// The operation decides how the operands are cut up. After SETA, 1 + 2 is read across its blanks,
// but a blank after a closed group starts the remark: (&a and &b) or not &c ends at the
// parenthesis, while (&A+1)*2 goes on because no blank follows the group. In macro calls a value
// such as X(1,(2)) is gathered into one SYMBOLIC_VALUE, and in DC operands a parenthesised
// expression is one ABS_EXPR. A group that is never closed, as in MAC X(1 or DC A(X, gives neither
// a token nor an error record.
const TokenCase kTokenCases[] = {
    // Conditional-assembly operands; the remark after a closed group is skipped.
    {" SETA (&A+1)*2 REMARK",
     "SETA LEFT_PARAN VARIABLE_SYMBOL(&A) PLUS DECIMAL_INTEGER(1) RIGHT_PARAN MULTIPLE DECIMAL_INTEGER(2)"},
    {".L1 AIF (&A EQ 1 AND T'&B NE 'O').NEXT",
     "SEQUENCE_SYMBOL(.L1) AIF LEFT_PARAN VARIABLE_SYMBOL(&A) EQ DECIMAL_INTEGER(1) AND TYP_ATTR(T') "
     "VARIABLE_SYMBOL(&B) NE QUOTED_STRING('O') RIGHT_PARAN SEQUENCE_SYMBOL(.NEXT)"},
    {" AIF (&A).L REMARK TEXT", "AIF LEFT_PARAN VARIABLE_SYMBOL(&A) RIGHT_PARAN SEQUENCE_SYMBOL(.L)"},
    {" SETA 1 + 2", "SETA DECIMAL_INTEGER(1) PLUS DECIMAL_INTEGER(2)"},
    {" SETB (&a and &b) or not &c",
     "SETB LEFT_PARAN VARIABLE_SYMBOL(&a) AND VARIABLE_SYMBOL(&b) RIGHT_PARAN"},
    {" SETB &X xor &Y ge 1 ANDY",
     "SETB VARIABLE_SYMBOL(&X) XOR VARIABLE_SYMBOL(&Y) GE DECIMAL_INTEGER(1) ORDINARY_SYMBOL(ANDY)"},
    {" SETC 'IT''S'.C'A'(1,1)",
     "SETC QUOTED_STRING('IT''S') SEQUENCE_SYMBOL(.C) QUOTED_STRING('A') LEFT_PARAN DECIMAL_INTEGER(1) COMMA "
     "DECIMAL_INTEGER(1) RIGHT_PARAN"},
    {" SETA L'X+k'&Y+n'&(P&Q)-D'Z*I'A/S'B,O'C",
     "SETA LEN_ATTR(L') ORDINARY_SYMBOL(X) PLUS CNT_ATTR(k') VARIABLE_SYMBOL(&Y) PLUS NUM_ATTR(n') "
     "VARIABLE_SYMBOL(&(P&Q)) MINUS DEF_ATTR(D') ORDINARY_SYMBOL(Z) MULTIPLE INT_ATTR(I') ORDINARY_SYMBOL(A) "
     "DIVIDE SCL_ATTR(S') ORDINARY_SYMBOL(B) COMMA OPC_ATTR(O') ORDINARY_SYMBOL(C)"},
    {" SETA X'FF'+B'1'+G'<>'", "SETA X_TYPE QUOTED_STRING('FF') PLUS B_TYPE QUOTED_STRING('1') PLUS G_TYPE "
                              "QUOTED_STRING('<>')"},
    {" SETA 12AB", "SETA ORDINARY_SYMBOL(12AB)"},
    {" SETC UPPER('a b')", "SETC ORDINARY_SYMBOL(UPPER) LEFT_PARAN QUOTED_STRING('a b') RIGHT_PARAN"},
    {" AGO .X,.Y", "AGO SEQUENCE_SYMBOL(.X) COMMA SEQUENCE_SYMBOL(.Y)"},
    {" MNOTE *,'M'", "MNOTE MULTIPLE COMMA QUOTED_STRING('M')"},
    {" GBLA &A(10),&B", "GBLA VARIABLE_SYMBOL(&A) LEFT_PARAN DECIMAL_INTEGER(10) RIGHT_PARAN COMMA "
                        "VARIABLE_SYMBOL(&B)"},
    {" SETA &A=1", "SETA VARIABLE_SYMBOL(&A) EQUAL DECIMAL_INTEGER(1)"},
    // Name field.
    {"&X(1) SETA 2",
     "VARIABLE_SYMBOL(&X) LEFT_PARAN DECIMAL_INTEGER(1) RIGHT_PARAN SETA DECIMAL_INTEGER(2)"},
    {"&(A&B) SETA 1", "VARIABLE_SYMBOL(&(A&B)) SETA DECIMAL_INTEGER(1)"},
    {"ANDY AND EQ", "ORDINARY_SYMBOL(ANDY) AND EQ"},
    {"12 ANOP", "DECIMAL_INTEGER(12) ANOP"},
    {"L'X ANOP", "LEN_ATTR(L') ORDINARY_SYMBOL(X) ANOP"},
    {"C'A' ANOP", "C_TYPE QUOTED_STRING('A') ANOP"},
    {"+-*/,. ANOP", "PLUS MINUS MULTIPLE DIVIDE COMMA DOT ANOP"},
    {"&A", "VARIABLE_SYMBOL(&A)"},
    // Macro calls: values gathered whole.
    {"LAB MAC A,B=(1,2),C'X Y',K=L'Z,(A,(B)),X(1)",
     "ORDINARY_SYMBOL(LAB) MACRO_NAME(MAC) SYMBOLIC_VALUE(A) COMMA ORDINARY_SYMBOL(B) EQUAL LEFT_PARAN "
     "SYMBOLIC_VALUE(1) COMMA SYMBOLIC_VALUE(2) RIGHT_PARAN COMMA SYMBOLIC_VALUE(C'X Y') COMMA ORDINARY_SYMBOL(K) "
     "EQUAL SYMBOLIC_VALUE(L'Z) COMMA LEFT_PARAN SYMBOLIC_VALUE(A) COMMA LEFT_PARAN SYMBOLIC_VALUE(B) "
     "RIGHT_PARAN RIGHT_PARAN COMMA SYMBOLIC_VALUE(X(1))"},
    {" MAC A B", "MACRO_NAME(MAC) SYMBOLIC_VALUE(A) SYMBOLIC_VALUE(B)"},
    {" MAC (A) B", "MACRO_NAME(MAC) LEFT_PARAN SYMBOLIC_VALUE(A) RIGHT_PARAN"},
    {" MAC X(1,(2)) REMARK", "MACRO_NAME(MAC) SYMBOLIC_VALUE(X(1,(2)))"},
    {" MAC =F'1'", "MACRO_NAME(MAC) EQUAL SYMBOLIC_VALUE(F'1')"},
    {" MAC 'AB'X,'C D'", "MACRO_NAME(MAC) SYMBOLIC_VALUE('AB'X) COMMA SYMBOLIC_VALUE('C D')"},
    {" MAC 'ABC", "MACRO_NAME(MAC) SYMBOLIC_VALUE('ABC)"},
    {" MAC X(1", "MACRO_NAME(MAC)"},
    {" MAC K=A=B", "MACRO_NAME(MAC) ORDINARY_SYMBOL(K) EQUAL ORDINARY_SYMBOL(A) EQUAL SYMBOLIC_VALUE(B)"},
    // An unbalanced ")" leaves the depth wrapped, so no remark starts.
    {" MAC A) B", "MACRO_NAME(MAC) SYMBOLIC_VALUE(A) RIGHT_PARAN SYMBOLIC_VALUE(B)"},
    // Prototypes.
    {"&L MYMAC &A,&B=5,&C=(X,Y)",
     "VARIABLE_SYMBOL(&L) ORDINARY_SYMBOL(MYMAC) VARIABLE_SYMBOL(&A) COMMA VARIABLE_SYMBOL(&B) EQUAL "
     "SYMBOLIC_VALUE(5) COMMA VARIABLE_SYMBOL(&C) EQUAL LEFT_PARAN SYMBOLIC_VALUE(X) COMMA SYMBOLIC_VALUE(Y) "
     "RIGHT_PARAN"},
    {" MYMAC &K=A(1) &J", "ORDINARY_SYMBOL(MYMAC) VARIABLE_SYMBOL(&K) EQUAL SYMBOLIC_VALUE(A(1)) "
                          "VARIABLE_SYMBOL(&J)"},
    {"&A SETAF &B", "VARIABLE_SYMBOL(&A) ORDINARY_SYMBOL(SETAF) VARIABLE_SYMBOL(&B)"},
    // DC and DS.
    {"X DC 2CL8'ABC',A(Y+(Z))",
     "ORDINARY_SYMBOL(X) DC DECIMAL_INTEGER(2) C_TYPE L_TYPE DECIMAL_INTEGER(8) QUOTED_STRING('ABC') COMMA "
     "A_TYPE ABS_EXPR((Y+(Z)))"},
    {" DS (N)CL(L'X)", "DS ABS_EXPR((N)) C_TYPE L_TYPE ABS_EXPR((L'X))"},
    {" DS (N)cl(L'X)", "DS ABS_EXPR((N)) C_TYPE L_TYPE ABS_EXPR((L'X))"},
    {" DC XL.3'1',FD'2',lq'3',SY(X)",
     "DC X_TYPE L_TYPE DOT DECIMAL_INTEGER(3) QUOTED_STRING('1') COMMA FD_TYPE QUOTED_STRING('2') COMMA LQ_TYPE "
     "QUOTED_STRING('3') COMMA SY_TYPE ABS_EXPR((X))"},
    {" DC CA'1',CE'1',CU'1',EH'1',EB'1',ED'1',DH'1',DB'1',DD'1',LH'1',LB'1',LD'1'",
     "DC CA_TYPE QUOTED_STRING('1') COMMA CE_TYPE QUOTED_STRING('1') COMMA CU_TYPE QUOTED_STRING('1') COMMA "
     "EH_TYPE QUOTED_STRING('1') COMMA EB_TYPE QUOTED_STRING('1') COMMA ED_TYPE QUOTED_STRING('1') COMMA DH_TYPE "
     "QUOTED_STRING('1') COMMA DB_TYPE QUOTED_STRING('1') COMMA DD_TYPE QUOTED_STRING('1') COMMA LH_TYPE "
     "QUOTED_STRING('1') COMMA LB_TYPE QUOTED_STRING('1') COMMA LD_TYPE QUOTED_STRING('1')"},
    {" DC AD(X),VD(Y),JD(Z),QD(W),QY(V),RD(U)",
     "DC AD_TYPE ABS_EXPR((X)) COMMA VD_TYPE ABS_EXPR((Y)) COMMA JD_TYPE ABS_EXPR((Z)) COMMA QD_TYPE "
     "ABS_EXPR((W)) COMMA QY_TYPE ABS_EXPR((V)) COMMA RD_TYPE ABS_EXPR((U))"},
    {" DC GHEDPZYSVJQR", "DC G_TYPE H_TYPE ED_TYPE P_TYPE Z_TYPE Y_TYPE S_TYPE V_TYPE J_TYPE Q_TYPE R_TYPE"},
    {" DC FP(7)'1'", "DC F_TYPE P_TYPE ABS_EXPR((7)) QUOTED_STRING('1')"},
    {" DC A(X", "DC A_TYPE"},
    // Operation fields: keywords, PANVALET include.
    {" ++INCLUDE MEMBER", "INCLUDE ORDINARY_SYMBOL(MEMBER)"},
    {" COPY &M", "COPY VARIABLE_SYMBOL(&M)"},
    {" MEND", "MEND"},
};

TEST_F(ScannerTest, TokensOfEachStartCondition)
{
    for (const TokenCase& c : kTokenCases) {
        SCOPED_TRACE(c.text);
        Scan s = scan(c.text);
        EXPECT_EQ(s.tokens, c.tokens);
        // Without this, a character reported and skipped between two tokens would go unnoticed.
        EXPECT_TRUE(s.records.empty()) << s.err;
    }
}

struct InvalidCase {
    const char* text;
    const char* tokens;
    std::vector<std::string> invalid; // offending texts, in order
};

TEST_F(ScannerTest, InvalidCharactersAreReportedAndSkipped)
{
    const InvalidCase cases[] = {
        {"&A SETA 1?", "VARIABLE_SYMBOL(&A) SETA DECIMAL_INTEGER(1)", {"?"}},
        {" SETC 'ABC", "SETC ORDINARY_SYMBOL(ABC)", {"'"}},
        {" DC U'X'", "DC QUOTED_STRING('X')", {"U"}},
        {" DC I'1',&X", "DC QUOTED_STRING('1') COMMA X_TYPE", {"I", "&"}},
        {"A=B ANOP", "ORDINARY_SYMBOL(A) ORDINARY_SYMBOL(B) ANOP", {"="}},
        {"& ANOP", "ANOP", {"&"}},
        {" SETA\t1", "SETA ORDINARY_SYMBOL(1)", {"\t"}},
        {" +SETA", "SETA", {"+"}},
        {" MYMAC &,&A", "ORDINARY_SYMBOL(MYMAC) COMMA VARIABLE_SYMBOL(&A)", {"&"}},
        {" SETA 1;2", "SETA DECIMAL_INTEGER(1) DECIMAL_INTEGER(2)", {";"}},
    };
    for (const InvalidCase& c : cases) {
        SCOPED_TRACE(c.text);
        Scan s = scan(c.text);
        EXPECT_EQ(s.tokens, c.tokens);
        ASSERT_EQ(s.records.size(), c.invalid.size()) << s.err;
        for (size_t i = 0; i < c.invalid.size(); ++i) {
            EXPECT_EQ(s.records[i].GetErrorCode(), 1000);
            EXPECT_EQ(s.records[i].GetKeyword(), c.invalid[i]);
            EXPECT_EQ(s.records[i].GetErrorFilename(), kFile);
            EXPECT_EQ(s.records[i].GetBeginLineNum(), 3u);
        }
    }
}

TEST_F(ScannerTest, InvalidTokenMessageNamesFileLineAndColumn)
{
    Scan s = scan("&A SETA 1?");
    EXPECT_EQ(s.err, "[SCANNER]-E-: Invalid Token [?] error!     (F:3.10)\n");
    ASSERT_EQ(s.records.size(), 1u);
    EXPECT_EQ(s.records[0].GetErrorString(), "[SCANNER]-E-: Invalid Token [?] error!     (F:3.10)");
    EXPECT_EQ(s.records[0].GetBeginColNum(), 9u);
    EXPECT_EQ(s.records[0].GetEndLineNum(), 3u);
    EXPECT_EQ(s.records[0].GetEndColNum(), 10u);
}

// A character that no rule matches falls to flex's default action, which copies it to the output
// stream and returns no token. In MAC &A the & is copied and A remains as the value. Unlike an
// invalid character, it leaves no error record.
TEST_F(ScannerTest, UnmatchedCharactersAreCopiedToTheOutputStream)
{
    Scan amp = scan(" MAC &A");
    EXPECT_EQ(amp.tokens, "MACRO_NAME(MAC) SYMBOLIC_VALUE(A)");
    EXPECT_EQ(amp.echoed, "&");
    EXPECT_TRUE(amp.records.empty());

    Scan newline = scan(" SETA 1\n");
    EXPECT_EQ(newline.tokens, "SETA DECIMAL_INTEGER(1)");
    EXPECT_EQ(newline.echoed, "\n");

    // In macro-call operands a newline is a value character.
    Scan inValue = scan(" MAC A\nB");
    EXPECT_EQ(inValue.tokens, "MACRO_NAME(MAC) SYMBOLIC_VALUE(A\nB)");
    EXPECT_EQ(inValue.echoed, "");
}

TEST_F(ScannerTest, PanvaletIncludeWritesItsNote)
{
    Scan s = scan(" ++INCLUDE MEMBER");
    // The note goes to standard output, not to the stream given to the scanner, so out is checked
    // and not echoed.
    EXPECT_EQ(s.out, "[SCANNER]-I-: PANVALET_OPCODE\n");
}

// LAB fills columns 1 to 3, so its end is 4; the blank there belongs to no token, and SETA begins
// at 5.
TEST_F(ScannerTest, LocationsCountColumnsOfTheJoinedText)
{
    Scan s = scan("LAB SETA 12");
    ASSERT_EQ(s.columns.size(), 3u);
    EXPECT_EQ(s.columns[0], std::make_pair(1, 4));
    EXPECT_EQ(s.columns[1], std::make_pair(5, 9));
    EXPECT_EQ(s.columns[2], std::make_pair(10, 12));
}

// scan() creates a new scanner each time, so only state shared between scanners could leak. The
// first pair leaves a parenthesis open before a statement without one. In the second, the blank
// after (A) starts a remark that swallows B, and the next MAC must return its B as a value again.
TEST_F(ScannerTest, RemarkSwitchAndDepthDoNotLeakIntoTheNextStatement)
{
    // A statement that ends inside a group; the next one starts afresh.
    scan(" SETB (&A");
    Scan s = scan(" SETB &A OR &B");
    EXPECT_EQ(s.tokens, "SETB VARIABLE_SYMBOL(&A) OR VARIABLE_SYMBOL(&B)");
    scan(" MAC (A) B");
    Scan t = scan(" MAC A B");
    EXPECT_EQ(t.tokens, "MACRO_NAME(MAC) SYMBOLIC_VALUE(A) SYMBOLIC_VALUE(B)");
}

// Lookup is exact on case: seta is an ordinary symbol here, although the scanner takes a
// lower-case operator such as xor. A word that is not in the table gives ORDINARY_SYMBOL.
TEST(KeyWordTest, HoldsTheConditionalAssemblyWords)
{
    const std::pair<const char*, int> words[] = {
        {"AND", token::AND},   {"OR", token::OR},       {"XOR", token::XOR},     {"NOT", token::NOT},
        {"GE", token::GE},     {"LE", token::LE},       {"GT", token::GT},       {"LT", token::LT},
        {"NE", token::NE},     {"EQ", token::EQ},       {"ACTR", token::ACTR},   {"AGO", token::AGO},
        {"AIF", token::AIF},   {"ANOP", token::ANOP},   {"GBLA", token::GBLA},   {"GBLB", token::GBLB},
        {"GBLC", token::GBLC}, {"LCLA", token::LCLA},   {"LCLB", token::LCLB},   {"LCLC", token::LCLC},
        {"SETA", token::SETA}, {"SETB", token::SETB},   {"SETC", token::SETC},   {"MACRO", token::MACRO},
        {"MEND", token::MEND}, {"MEXIT", token::MEXIT}, {"MNOTE", token::MNOTE}, {"DC", token::DC},
        {"DS", token::DS},     {"OPSYN", token::OPSYN}, {"COPY", token::COPY},   {"++INCLUDE", token::INCLUDE},
    };
    TavixPreKeyWord* table = TavixPreKeyWord::getReference();
    for (const auto& [word, kind] : words)
        EXPECT_EQ(table->lookupKeyWord(word), kind) << word;
    for (const char* other : {"SETAF", "SETCF", "seta", "MVC", "INCLUDE", ""})
        EXPECT_EQ(table->lookupKeyWord(other), token::ORDINARY_SYMBOL) << other;
    // One table serves the process, so words added by a test are seen by the scans that follow.
    EXPECT_EQ(table, TavixPreKeyWord::getReference());
}

// Adding a word that is already present changes nothing, so a macro named AIF cannot take over
// that statement. To get another kind, a word has to be removed first.
TEST(KeyWordTest, FirstKindOfAWordWins)
{
    TavixPreKeyWord* table = TavixPreKeyWord::getReference();
    table->addKeyWord("AIF", token::MACRO_NAME);
    EXPECT_EQ(table->lookupKeyWord("AIF"), token::AIF);
    table->addKeyWord("KWMAC", token::MACRO_NAME);
    table->addKeyWord("KWMAC", token::DC);
    EXPECT_EQ(table->lookupKeyWord("KWMAC"), token::MACRO_NAME);
    table->removeKeyWord("KWMAC");
    EXPECT_EQ(table->lookupKeyWord("KWMAC"), token::ORDINARY_SYMBOL);
    // No expectation follows; removing a word that is already gone only has to return.
    table->removeKeyWord("KWMAC");
}

// Scans the same statement before and after NEWM is registered. While the name is unknown, A comes
// back as a SYMBOLIC_VALUE; once it is known, A before the EQUAL is an ORDINARY_SYMBOL. The first
// scan has to come before addKeyWord, and the name stays in the table after the test.
TEST_F(ScannerTest, MacroNamesSelectCallOperandsOnlyOnceKnown)
{
    Scan before = scan(" NEWM A=1");
    EXPECT_EQ(before.tokens, "ORDINARY_SYMBOL(NEWM) SYMBOLIC_VALUE(A) EQUAL SYMBOLIC_VALUE(1)");
    TavixPreKeyWord::getReference()->addKeyWord("NEWM", token::MACRO_NAME);
    Scan after = scan(" NEWM A=1");
    EXPECT_EQ(after.tokens, "MACRO_NAME(NEWM) ORDINARY_SYMBOL(A) EQUAL SYMBOLIC_VALUE(1)");
}

} // namespace
