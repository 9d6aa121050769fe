// The scanner on its own: token kinds, texts, literal texts, positions and the trace.
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "assembler/AST/NodePool.h"
#include "assembler/AST/Token.h"
#include "assembler/ASTGenerator/LiteralNameHandoff.h"
#include "assembler/ASTGenerator/TavixParser.hh"
#include "assembler/ASTGenerator/TavixScanner.h"

namespace {

using tavix::assembler::TavixParser;
using tavix::assembler::TavixScanner;
using tavix::assembler::Token;

// The result of one complete scan. Each token read adds one entry to values, the end token
// included, so an index there is the token's place in the sequence; an entry means something only
// when that token carries a value. The pointers are not owned here and have to be read before the
// fixture releases the node pool.
struct Scanned {
    std::string tokens; // "KIND:text KIND ..." as the parser names the kinds
    std::string echoed; // what the scanner wrote to its output stream
    std::vector<const Token*> values;
};

// Kind names as the parser's messages use them; a token with a value shows its text, and a
// literal text handed over while the token was read follows it in braces.
Scanned scan(const std::string& input, bool trace = false)
{
    // Neither the scanner state nor a pending literal text belongs to a scanner object, so both
    // are cleared before each scan. Otherwise an input that ends inside an open quote could change
    // how the next input is read.
    TavixScanner::resetState();
    tavix::assembler::discardLiteralName();
    std::istringstream in(input);
    std::ostringstream echo;
    TavixScanner scanner(&in, &echo);
    scanner.set_debug(trace ? 1 : 0);
    TavixParser::semantic_type value;
    TavixParser::location_type location;
    Scanned result;
    // The bound stops a scanner that never reports the end of input from hanging the test. A run
    // cut off here has no TOK_EOF at its end, so a comparison with an expected sequence fails.
    for (int guard = 0; guard < 1000; ++guard) {
        const int kind = scanner.lex(&value, &location);
        if (!result.tokens.empty()) {
            result.tokens += ' ';
        }
        if (kind < 0) {
            // A negative kind is shown as a number. The byte 0x85 comes back as a signed char, 133
            // - 256 = -123, and appears as #-123.
            result.tokens += "#" + std::to_string(kind);
        } else if (kind < 256 && kind != 0) {
            // Kinds 1 to 255 are the characters themselves, so a comma shows as ','. Kind 0 marks
            // the end of input and takes its name from the parser in the branch below.
            result.tokens += std::string("'") + static_cast<char>(kind) + "'";
        } else {
            using Kind = TavixParser::token_kind_type;
            result.tokens += TavixParser::symbol_name(TavixParser::by_kind(static_cast<Kind>(kind)).kind());
        }
        // The text is shown for these kinds alone. The variable value is reused for the whole scan
        // and not cleared between calls, so for a token without a value it could still hold an
        // earlier one.
        const bool hasText = kind == TavixParser::token::NAME_ORDINARY_SYMBOL ||
                             kind == TavixParser::token::OPERAND_ORDINARY_SYMBOL ||
                             kind == TavixParser::token::DECIMAL_INTEGER ||
                             kind == TavixParser::token::QUOTED_STRING || kind == TavixParser::token::DS;
        if (hasText && value.tok != nullptr) {
            result.tokens += ":" + value.tok->getString();
        }
        result.values.push_back(value.tok);
        // Asked after every token, so the braces follow the token that completes the literal: the
        // quoted string in =XL4'00', but the closing parenthesis in =A(X,Y).
        if (const auto literal = tavix::assembler::takeLiteralName()) {
            result.tokens += " {" + *literal + "}";
        }
        if (kind == 0) {
            break;
        }
    }
    result.echoed = echo.str();
    return result;
}

class ScannerTest : public testing::Test {
protected:
    void TearDown() override { tavix::assembler::NodePool::release(); }
};

struct TokenCase {
    const char* input;
    const char* tokens;
};

// Each row gives an input and its full token sequence. The rows pin how context decides a token:
// X'FF' is X_TYPE_SELF as a machine operand but X_TYPE in a DC or after an equals sign, and DC
// itself becomes a DS token when its operand starts with 0. An operation that is not a keyword
// gives NOT_FOUND, and its operands give no tokens.
TEST_F(ScannerTest, TokenSequences)
{
    // A blank ends machine operands, so LR A, B stops after A and drops the trailing comma, while
    // inside the parentheses of a constant blanks and line ends are skipped. Doubled quotes become
    // one in the token's text but stay doubled in the literal text: IT'S against =C'IT''S'. Some
    // string literals are split after a hex escape because a following hex digit would otherwise
    // join it: "\xC4B" is not the byte C4 and then a B.
    const TokenCase cases[] = {
        // lines without statements
        {"* comment\n\n*\n", "TOK_EOF"},
        {"   \n", "NEW_LINE TOK_EOF"},
        {"LABEL\n LR 1,2\n", "NAME_ORDINARY_SYMBOL:LABEL LR DECIMAL_INTEGER:1 ',' DECIMAL_INTEGER:2 NEW_LINE TOK_EOF"},
        {"LABEL    LA    R1,X\n",
         "NAME_ORDINARY_SYMBOL:LABEL LA OPERAND_ORDINARY_SYMBOL:R1 ',' OPERAND_ORDINARY_SYMBOL:X NEW_LINE TOK_EOF"},
        {".SEQ ANOP\n&VAR LR 1,2\n",
         "NAME_ORDINARY_SYMBOL:SEQ NOT_FOUND NEW_LINE NAME_ORDINARY_SYMBOL:VAR LR DECIMAL_INTEGER:1 ',' "
         "DECIMAL_INTEGER:2 NEW_LINE TOK_EOF"},
        {"\xC4" "B#$@_\\ LR\x0F" "1,2\n",
         "NAME_ORDINARY_SYMBOL:\xC4" "B#$@_\\ LR DECIMAL_INTEGER:1 ',' DECIMAL_INTEGER:2 NEW_LINE TOK_EOF"},
        // operation field
        {" DC 0F\n", "DS:DC DECIMAL_INTEGER:0 F_TYPE NEW_LINE TOK_EOF"},
        {" DC F'1',H'2'\n", "DC F_TYPE QUOTED_STRING:'1' ',' H_TYPE QUOTED_STRING:'2' NEW_LINE TOK_EOF"},
        {" DCX 0\n", "NOT_FOUND NEW_LINE TOK_EOF"},
        {" MYMAC A,B,'C D' X\n", "NOT_FOUND NEW_LINE TOK_EOF"},
        {" la 1,2\n", "NOT_FOUND NEW_LINE TOK_EOF"},
        {" END  , remark\n", "END NEW_LINE TOK_EOF"},
        {" DS 0F,X\n", "DS:DS DECIMAL_INTEGER:0 F_TYPE ',' X_TYPE NEW_LINE TOK_EOF"},
        // operands
        {" L R1,=F'1'\n",
         "L OPERAND_ORDINARY_SYMBOL:R1 ',' '=' F_TYPE QUOTED_STRING:'1' {=F'1'} NEW_LINE TOK_EOF"},
        {" CLC =C'A',=C'B'\n",
         "CLC '=' C_TYPE QUOTED_STRING:'A' {=C'A'} ',' '=' C_TYPE QUOTED_STRING:'B' {=C'B'} NEW_LINE TOK_EOF"},
        {" MVC A,C'IT''S'\n",
         "MVC OPERAND_ORDINARY_SYMBOL:A ',' C_TYPE_SELF QUOTED_STRING:'IT'S' NEW_LINE TOK_EOF"},
        {" LR A, B\n", "LR OPERAND_ORDINARY_SYMBOL:A NEW_LINE TOK_EOF"},
        {" LR 1 2\n", "LR DECIMAL_INTEGER:1 NEW_LINE TOK_EOF"},
        {" L X(1 ,2)\n", "L OPERAND_ORDINARY_SYMBOL:X '(' DECIMAL_INTEGER:1 NEW_LINE TOK_EOF"},
        {" L 12AB,12\n", "L OPERAND_ORDINARY_SYMBOL:12AB ',' DECIMAL_INTEGER:12 NEW_LINE TOK_EOF"},
        {" L L'X,LENGTH\n", "L LENGTH_ATTR OPERAND_ORDINARY_SYMBOL:X ',' OPERAND_ORDINARY_SYMBOL:LENGTH NEW_LINE TOK_EOF"},
        {" L I'X,S'Y\n", "L INTEGER_ATTR OPERAND_ORDINARY_SYMBOL:X ',' SCALE_ATTR OPERAND_ORDINARY_SYMBOL:Y NEW_LINE TOK_EOF"},
        {" L T'X',1\n", "L OPERAND_ORDINARY_SYMBOL:T QUOTED_STRING:'X' ',' DECIMAL_INTEGER:1 NEW_LINE TOK_EOF"},
        {" L X'FF',B'01',G'AB',C''\n",
         "L X_TYPE_SELF QUOTED_STRING:'FF' ',' B_TYPE_SELF QUOTED_STRING:'01' ',' G_TYPE_SELF "
         "QUOTED_STRING:'AB' ',' C_TYPE_SELF QUOTED_STRING:'' NEW_LINE TOK_EOF"},
        {" L *+4,A-B*C/D\n",
         "L '*' '+' DECIMAL_INTEGER:4 ',' OPERAND_ORDINARY_SYMBOL:A '-' OPERAND_ORDINARY_SYMBOL:B '*' "
         "OPERAND_ORDINARY_SYMBOL:C '/' OPERAND_ORDINARY_SYMBOL:D NEW_LINE TOK_EOF"},
        {" L Q.X,1,\n", "L OPERAND_ORDINARY_SYMBOL:Q '.' OPERAND_ORDINARY_SYMBOL:X ',' DECIMAL_INTEGER:1 NEW_LINE TOK_EOF"},
        {"X DXD F\n", "NAME_ORDINARY_SYMBOL:X DXD OPERAND_ORDINARY_SYMBOL:F NEW_LINE TOK_EOF"},
        {" L 1,\x85" "2\n", "L DECIMAL_INTEGER:1 ',' #-123 DECIMAL_INTEGER:2 NEW_LINE TOK_EOF"},
        {" L 'A\nB',1\n", "L QUOTED_STRING:'A\nB' ',' DECIMAL_INTEGER:1 NEW_LINE TOK_EOF"},
        // data-constant operands
        {" DC U'1'\n", "DC 'U' QUOTED_STRING:'1' NEW_LINE TOK_EOF"},
        {" DC FL4'1',CA'X',LD'0'\n",
         "DC F_TYPE L_TYPE DECIMAL_INTEGER:4 QUOTED_STRING:'1' ',' CA_TYPE QUOTED_STRING:'X' ',' LD_TYPE "
         "QUOTED_STRING:'0' NEW_LINE TOK_EOF"},
        {" DC BL.12'101'\n", "DC B_TYPE L_TYPE '.' DECIMAL_INTEGER:12 QUOTED_STRING:'101' NEW_LINE TOK_EOF"},
        {" DC A(X,\n  Y, L'Z)\n",
         "DC A_TYPE '(' OPERAND_ORDINARY_SYMBOL:X ',' OPERAND_ORDINARY_SYMBOL:Y ',' LENGTH_ATTR "
         "OPERAND_ORDINARY_SYMBOL:Z ')' NEW_LINE TOK_EOF"},
        {" DC S(X(12)),A(C'A','B')\n",
         "DC S_TYPE '(' OPERAND_ORDINARY_SYMBOL:X '(' DECIMAL_INTEGER:12 ')' ')' ',' A_TYPE '(' C_TYPE_SELF "
         "QUOTED_STRING:'A' ',' QUOTED_STRING:'B' ')' NEW_LINE TOK_EOF"},
        {" DC =F'1' rest\n", "DC '=' F_TYPE QUOTED_STRING:'1' NEW_LINE TOK_EOF"},
        {" DC C'A''B'\n", "DC C_TYPE QUOTED_STRING:'A'B' NEW_LINE TOK_EOF"},
        // literal texts
        {" L 1,=A(X, Y)\n", "L DECIMAL_INTEGER:1 ',' '=' A_TYPE '(' OPERAND_ORDINARY_SYMBOL:X ',' "
                            "OPERAND_ORDINARY_SYMBOL:Y ')' {=A(X,Y)} NEW_LINE TOK_EOF"},
        {" MVC X,=C'IT''S'\n", "MVC OPERAND_ORDINARY_SYMBOL:X ',' '=' C_TYPE QUOTED_STRING:'IT'S' {=C'IT''S'} "
                               "NEW_LINE TOK_EOF"},
        {" L 1,=XL4'00'\n", "L DECIMAL_INTEGER:1 ',' '=' X_TYPE L_TYPE DECIMAL_INTEGER:4 QUOTED_STRING:'00' "
                            "{=XL4'00'} NEW_LINE TOK_EOF"},
        {" L 1,=2F'1,2'\n", "L DECIMAL_INTEGER:1 ',' '=' DECIMAL_INTEGER:2 F_TYPE QUOTED_STRING:'1,2' {=2F'1,2'} "
                            "NEW_LINE TOK_EOF"},
        // parentheses of a duplication factor or a modifier do not end the literal
        {" L 1,=AL(4)(X)\n", "L DECIMAL_INTEGER:1 ',' '=' A_TYPE L_TYPE '(' DECIMAL_INTEGER:4 ')' '(' "
                             "OPERAND_ORDINARY_SYMBOL:X ')' {=AL(4)(X)} NEW_LINE TOK_EOF"},
        {" L 1,=(2)F'1'\n", "L DECIMAL_INTEGER:1 ',' '=' '(' DECIMAL_INTEGER:2 ')' F_TYPE QUOTED_STRING:'1' "
                            "{=(2)F'1'} NEW_LINE TOK_EOF"},
        {" L 1,=S(X)\n", "L DECIMAL_INTEGER:1 ',' '=' S_TYPE '(' OPERAND_ORDINARY_SYMBOL:X ')' {=S(X)} "
                         "NEW_LINE TOK_EOF"},
        // line ends
        {"A LR 1,2\r\nB LR 3,4\r\n",
         "NAME_ORDINARY_SYMBOL:A LR DECIMAL_INTEGER:1 ',' DECIMAL_INTEGER:2 NEW_LINE NAME_ORDINARY_SYMBOL:B LR "
         "DECIMAL_INTEGER:3 ',' DECIMAL_INTEGER:4 NEW_LINE TOK_EOF"},
        {" LR 1,2", "LR DECIMAL_INTEGER:1 ',' DECIMAL_INTEGER:2 TOK_EOF"},
        {" L 'open\n LR 1,2\n", "L TOK_EOF"},
    };
    for (const TokenCase& c : cases) {
        // The trace adds the input to a failure message, and the check is not fatal, so one wrong
        // row does not hide the rows after it.
        SCOPED_TRACE(c.input);
        EXPECT_EQ(scan(c.input).tokens, c.tokens);
    }
}

// An asterisk in the first column starts a comment line, but after blanks it matches no rule. The
// default rule then copies it to the output stream without returning a token, and LR directly
// behind it is still read as the operation.
TEST_F(ScannerTest, AsteriskAfterBlanksIsEchoedAndScanningGoesOn)
{
    const Scanned scanned = scan("  *LR 1,2\n");
    EXPECT_EQ(scanned.tokens, "LR DECIMAL_INTEGER:1 ',' DECIMAL_INTEGER:2 NEW_LINE TOK_EOF");
    EXPECT_EQ(scanned.echoed, "*");
}

TEST_F(ScannerTest, TokensRecordLineAndColumnAfterTheToken)
{
    // The column counter is 1 at the start and 0 after every line end.
    const Scanned scanned = scan("A LR 1,2\nLABEL LR 1,22\n");
    // Guards the fixed indexes below, the highest of which is 10. The input gives 13 tokens: six
    // for the first line, six for the second and the end token.
    ASSERT_GE(scanned.values.size(), 12u);
    const Token* first = scanned.values[0];
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->getLineNo(), 1u);
    EXPECT_EQ(first->getCharPos(), 2u);
    // Indexes 0 to 5 are A, LR, 1, the comma, 2 and the line end, so the second line starts at 6.
    // Its counter starts from 0, and the five letters of LABEL bring it to 5.
    const Token* label = scanned.values[6];
    ASSERT_NE(label, nullptr);
    EXPECT_EQ(label->getString(), "LABEL");
    EXPECT_EQ(label->getLineNo(), 2u);
    EXPECT_EQ(label->getCharPos(), 5u);
    EXPECT_EQ(label->getLength(), 5u);
    // The scan is given a stream and no file name, and its tokens then carry this name.
    EXPECT_EQ(label->getFileName(), "temp");
    const Token* last = scanned.values[10];
    EXPECT_EQ(last->getString(), "22");
    // Counting from 0: LABEL ends at 5, LR at 8, 1 at 10, the comma at 11 and 22 at 13.
    EXPECT_EQ(last->getCharPos(), 13u);

    // CR LF counts one line end, like LF; so do LF CR.
    const Scanned crlf = scan("A LR 1,2\r\nLABEL LR 1,2\n\rB LR 1,2\n");
    EXPECT_EQ(crlf.values[6]->getLineNo(), 2u);
    EXPECT_EQ(crlf.values[6]->getCharPos(), 5u);
    EXPECT_EQ(crlf.values[12]->getLineNo(), 3u);
}

// Covers a string operand of a machine-style statement and the nominal value of a constant, since
// both have to hold a long text in one token. The first input also has a doubled quote near its
// end, so reduction is checked on a long text too.
TEST_F(ScannerTest, QuotedStringsOfAnyLengthAreKeptWhole)
{
    const std::string body(70000, 'A');
    const Scanned scanned = scan(" TITLE '" + body + "''X'\n");
    EXPECT_EQ(scanned.tokens, "TITLE QUOTED_STRING:'" + body + "'X' NEW_LINE TOK_EOF");
    // The length is that of the reduced text with its enclosing quotes: 70000 letters, one quote
    // left from the doubled pair, the X and the two delimiters make 70004. The source spelling is
    // one character longer.
    EXPECT_EQ(scanned.values[1]->getLength(), body.size() + 4);

    const Scanned nominal = scan(" DC C'" + body + "'\n");
    EXPECT_EQ(nominal.tokens, "DC C_TYPE QUOTED_STRING:'" + body + "' NEW_LINE TOK_EOF");
}

// Trace lines go to standard error, apart from the echo stream that scan collects. The input takes
// the scanner through the default rule for the asterisk, a keyword rule and the end of input.
TEST_F(ScannerTest, TraceNamesEveryMatch)
{
    testing::internal::CaptureStderr();
    scan(" *LR 1\n", true);
    const std::string trace = testing::internal::GetCapturedStderr();
    EXPECT_NE(trace.find("--accepting default rule (\"*\")\n"), std::string::npos) << trace;
    EXPECT_NE(trace.find("(\"LR\")\n"), std::string::npos) << trace;
    EXPECT_NE(trace.find("--accepting rule at line "), std::string::npos) << trace;
    EXPECT_NE(trace.find("--EOF (start condition 0)\n"), std::string::npos) << trace;

    // A new capture can start because the first was closed by reading it. The input ends inside an
    // open quote, so the end is reported in start condition 3 and not 0; these numbers follow the
    // order in which the scanner declares its conditions.
    testing::internal::CaptureStderr();
    scan(" L 'open", true);
    EXPECT_NE(testing::internal::GetCapturedStderr().find("--EOF (start condition 3)\n"), std::string::npos);
}

} // namespace
