// Statement grammar: trees of lines, node locations, syntax errors.
#include <gtest/gtest.h>

#include <string>

#include "LineRun.h"
#include "TreeShape.h"
#include "preprocessor/Resource/ErrorInformationPool.h"
#include "vaded/Parser/VadedParser.hh"
#include "vaded/Parser/VadedScanner.h"

using namespace vaded_test;

namespace {

class VadedGrammarTest : public testing::Test {
protected:
    // The scanner state and the error pool outlive a single parse, so each test starts by clearing
    // them.
    void SetUp() override { resetScannerState(); }
};

// The syntax error messages a parse left on standard error, without locations.
std::string messages(const std::string& errors)
{
    // Takes the text line by line and drops all up to the first " : ", so "prog.asm:7.23 : syntax
    // error" leaves "syntax error". A line without that mark is kept whole.
    std::string out;
    size_t start = 0;
    while (start < errors.size()) {
        // For a last line without a line feed, `end` is npos and the substr below takes all that
        // is left.
        const size_t end = errors.find('\n', start);
        const std::string line = errors.substr(start, end - start);
        const size_t cut = line.find(" : ");
        // The separator goes before each message but the first, so the result has no line feed at
        // its end.
        out += (out.empty() ? "" : "\n") + (cut == std::string::npos ? line : line.substr(cut + 3));
        if (end == std::string::npos)
            break;
        start = end + 1;
    }
    return out;
}

TEST_F(VadedGrammarTest, TreesOfLines)
{
    // A shape reads name|opcode|operands. The name part is blank for a statement without a name,
    // and "null" stands for no operand list. Each operand has its own parentheses, and () is an
    // omitted one. Inside an operand " ; " separates the expressions and ~ marks one left out:
    // 4(,R1) gives 4, then ~, then R1. DATA and LIT list in braces only the parts that were
    // written, such as dup, type, len and nom.
    struct Case {
        const char* line;
        const char* shape;  // "<none>" when no instruction was appended
        const char* error;  // syntax error message, empty when none
    } const cases[] = {
        {"LOOP     BCT   5,LOOP", "SYMBOL:LOOP|SYMBOL:BCT|(DECIMAL:5),(SYMBOL:LOOP)", ""},
        {"LOOP     EQU", "SYMBOL:LOOP|SYMBOL:EQU|null", ""},
        {"         CALL  A,,B", "|SYMBOL:CALL|(SYMBOL:A),(),(SYMBOL:B)", ""},
        {"         CALL  A,", "|SYMBOL:CALL|(SYMBOL:A),()", ""},
        {"         CALL  ,", "|SYMBOL:CALL|(),()", ""},
        {"         CALL  ,,B", "|SYMBOL:CALL|(),(),(SYMBOL:B)", ""},
        {"         CALL  ,B", "|SYMBOL:CALL|(),()", "syntax error, unexpected SYMBOL, expecting TOK_EOF"},
        {"         L     1,4(,R1)", "|SYMBOL:L|(DECIMAL:1),(DECIMAL:4 ; ~ ; SYMBOL:R1)", ""},
        {"         L     1,4(R2,R1)", "|SYMBOL:L|(DECIMAL:1),(DECIMAL:4 ; SYMBOL:R2 ; SYMBOL:R1)", ""},
        {"         L     1,X(Y,Z,W)", "<none>", "syntax error, unexpected COMMA, expecting RIGHT_PAREN"},
        {"         L     1,X(Y", "<none>", "syntax error, unexpected TOK_EOF, expecting COMMA or RIGHT_PAREN"},
        {"         L     1,-A*B+C",
         "|SYMBOL:L|(DECIMAL:1),(OPERATOR:- SYMBOL:A OPERATOR:* SYMBOL:B OPERATOR:+ SYMBOL:C)", ""},
        {"         LA    1,*+4", "|SYMBOL:LA|(DECIMAL:1),(LOCATION_COUNTER:* OPERATOR:+ DECIMAL:4)", ""},
        {"         LA    1,(A+B)*-C",
         "|SYMBOL:LA|(DECIMAL:1),(SYMBOL:A OPERATOR:+ SYMBOL:B OPERATOR:* OPERATOR:- SYMBOL:C)", ""},
        {"         LA    1,L'FLD", "|SYMBOL:LA|(DECIMAL:1),(LENGTH'SYMBOL:FLD)", ""},
        {"         LA    1,I'FLD+S'FLD", "|SYMBOL:LA|(DECIMAL:1),(INTEGER'SYMBOL:FLD OPERATOR:+ SCALE'SYMBOL:FLD)", ""},
        {"         LA    1,T'FLD", "<none>", "syntax error, unexpected TYP_ATTR"},
        {"         LA    1,K'FLD", "<none>", "syntax error, unexpected CNT_ATTR"},
        {"         LA    1,D'FLD", "<none>", "syntax error, unexpected DEF_ATTR"},
        {"         LA    1,N'FLD", "<none>", "syntax error, unexpected NUM_ATTR"},
        {"         LA    1,O'FLD", "<none>", "syntax error, unexpected OPC_ATTR"},
        {"         LA    1,I'1", "<none>", "syntax error, unexpected DECIMAL_INTEGER, expecting EQUAL or SYMBOL"},
        {"         CLI   0(R1),C'A'", "|SYMBOL:CLI|(DECIMAL:0 ; SYMBOL:R1),(CHARACTER:'A')", ""},
        {"         LA    1,X'FF'+B'1'+G'<>'", "|SYMBOL:LA|(DECIMAL:1),(HEXADECIMAL:'FF' OPERATOR:+ BINARY:'1' OPERATOR:+ GRAPHIC:'<>')", ""},
        {"         L     1,=F'1'", "|SYMBOL:L|(DECIMAL:1),(LIT{type=[STRING:F] nom=[STRING:'1']})", ""},
        {"         MVC   A,=2CL3'AB'",
         "|SYMBOL:MVC|(SYMBOL:A),(LIT{dup=[DECIMAL:2] type=[STRING:C] len=[DECIMAL:3] nom=[STRING:'AB']})", ""},
        {"         L     1,=F", "<none>", "syntax error, unexpected TOK_EOF, expecting QUOTED_STRING or LEFT_PAREN"},
        {"         DC    CL8'ABC'", "|SYMBOL:DC|(DATA{type=[STRING:C] len=[DECIMAL:8] nom=[STRING:'ABC']})", ""},
        {"         DC    CL.8'ABC'", "|SYMBOL:DC|(DATA{type=[STRING:C] len=[DECIMAL:8] nom=[STRING:'ABC']})", ""},
        {"         DS    0H", "|SYMBOL:DS|(DATA{dup=[DECIMAL:0] type=[STRING:H]})", ""},
        {"         DC    A(X,Y+1)", "|SYMBOL:DC|(DATA{type=[STRING:A] nom=[SYMBOL:X SYMBOL:Y OPERATOR:+ DECIMAL:1]})", ""},
        {"         DC    S(4(R13))", "|SYMBOL:DC|(DATA{type=[STRING:S] nom=[DECIMAL:4 SYMBOL:R13]})", ""},
        {"         DC    (N)FP(7)L(2)S3E(4)'1.5'",
         "|SYMBOL:DC|(DATA{dup=[SYMBOL:N] type=[STRING:F] prog=[DECIMAL:7] len=[DECIMAL:2] scale=[DECIMAL:3] "
         "exp=[DECIMAL:4] nom=[STRING:'1.5']})",
         ""},
        {"         DC    (A+B)F'1',X'FF'",
         "|SYMBOL:DC|(DATA{dup=[SYMBOL:A OPERATOR:+ SYMBOL:B] type=[STRING:F] nom=[STRING:'1']}),"
         "(DATA{type=[STRING:X] nom=[STRING:'FF']})",
         ""},
        {"         DC    FE3S2'1'", "|SYMBOL:DC|(DATA{type=[STRING:F] exp=[DECIMAL:3]})",
         "syntax error, unexpected S_TYPE, expecting TOK_EOF"},
        {"         DC    CP'1'", "<none>", "syntax error, unexpected QUOTED_STRING, expecting LEFT_PAREN"},
        {"         DC    CL'A'", "<none>",
         "syntax error, unexpected QUOTED_STRING, expecting DECIMAL_INTEGER or DOT or LEFT_PAREN"},
        {"         DC    CL.'A'", "<none>", "syntax error, unexpected QUOTED_STRING, expecting DECIMAL_INTEGER or LEFT_PAREN"},
        {"         WTO   'TEXT'", "|SYMBOL:WTO|(STRING:'TEXT')", ""},
        {"         WTO   'TEXT',A", "|SYMBOL:WTO|(STRING:'TEXT')", "syntax error, unexpected COMMA, expecting TOK_EOF"},
        {"         WTO   8,'TEXT'", "<none>", "syntax error, unexpected QUOTED_STRING"},
        {"", "<none>", "syntax error, unexpected TOK_EOF, expecting OPCODE"},
        {"LOOP", "<none>", "syntax error, unexpected TOK_EOF, expecting OPCODE"},
    };
    for (const auto& c : cases) {
        // Clears the records of the row before, because the last check compares all recorded
        // errors.
        resetScannerState();
        const ParseResult result = parseLine(c.line);
        EXPECT_EQ(treeShape(result.instruction), c.shape) << c.line;
        EXPECT_EQ(messages(result.errors), c.error) << c.line;
        // The status is 1 whenever a message is expected, also in the rows where an instruction
        // was still appended. A tree alone is therefore no sign of success.
        EXPECT_EQ(result.status, *c.error ? 1 : 0) << c.line;
        // The part after the colon is blank for a syntax error here; the test with an invalid
        // character below shows the refused character in that place.
        EXPECT_EQ(recordedErrors(), *c.error ? "1006:" : "") << c.line;
    }
}

// Locations print as line.column of the first and the last character, both counted from 1 and both
// included.
TEST_F(VadedGrammarTest, NodeLocations)
{
    // The second argument is the line number that all nodes of the statement must carry.
    const ParseResult lr = parseLine("         LR    1,2", 3);
    ASSERT_NE(lr.instruction, nullptr);
    // The statement begins at column 1, although LR stands at 10; it ends with the last operand at
    // 18.
    EXPECT_EQ(lr.instruction->GetLocString(), "(3.1-3.18)");
    EXPECT_EQ(lr.instruction->GetFileName(), "prog.asm");
    EXPECT_EQ(lr.instruction->GetOpcode()->GetLocString(), "(3.10-3.11)");
    EXPECT_EQ(lr.instruction->GetOpcode()->GetValue()->GetLocString(), "(3.10-3.11)");
    EXPECT_EQ(lr.instruction->GetOperandList()->at(1)->GetLocString(), "(3.18-3.18)");

    const ParseResult dc = parseLine("         DC    F'1',H'2'", 4);
    ASSERT_NE(dc.instruction, nullptr);
    const auto& operands = *dc.instruction->GetOperandList();
    // F stands at column 16, but the first data expression begins at 12, right behind the opcode,
    // so the blanks from 12 to 15 belong to it.
    EXPECT_EQ(operands[0]->GetLocString(), "(4.12-4.19)");
    EXPECT_EQ(operands[0]->GetExpressionList()->front()->GetLocString(), "(4.12-4.19)");
    // After the comma at column 20 there are no blanks, so the second operand begins exactly at
    // its H, at 21.
    EXPECT_EQ(operands[1]->GetLocString(), "(4.21-4.24)");

    const ParseResult named = parseLine("LOOP     BCT   5,-A");
    ASSERT_NE(named.instruction, nullptr);
    EXPECT_EQ(named.instruction->GetName()->GetLocString(), "(1.1-1.4)");
    // The cast is not checked at run time; it holds because -A is a normal expression and not a
    // data expression.
    auto* expression = static_cast<tavix_vaded::NormalExpression*>(
        named.instruction->GetOperandList()->at(1)->GetExpressionList()->front());
    // The first term is the minus sign at column 18, not the symbol behind it: signs are terms of
    // their own.
    EXPECT_EQ(expression->GetTermList()->front()->GetLocString(), "(1.18-1.18)");

    const ParseResult quoted = parseLine("         WTO   'TEXT'");
    ASSERT_NE(quoted.instruction, nullptr);
    auto* operand = quoted.instruction->GetOperandList()->front();
    auto* text = static_cast<tavix_vaded::NormalExpression*>(operand->GetExpressionList()->front());
    // Operand, expression and term share one span, and the quotes are part of it: 'TEXT' takes six
    // columns, 16 to 21.
    EXPECT_EQ(operand->GetLocString(), "(1.16-1.21)");
    EXPECT_EQ(text->GetLocString(), "(1.16-1.21)");
    EXPECT_EQ(text->GetTermList()->front()->GetLocString(), "(1.16-1.21)");

    const ParseResult empty = parseLine("         CALL  ,");
    ASSERT_NE(empty.instruction, nullptr);
    // An omitted operand has no characters to point at and keeps a location of zeros.
    EXPECT_EQ(empty.instruction->GetOperandList()->front()->GetLocString(), "(0.0-0.0)");
}

// The same error is seen twice, as a line on standard error and as a record in the pool, and the
// two count columns differently.
TEST_F(VadedGrammarTest, SyntaxErrorReportAndRecord)
{
    // `printed` names the last column itself, while `endCol` is one past it. The second comma of
    // X(Y,Z,W) is at column 23: printed as 7.23, recorded as 23 to 24. "LOOP" with five blanks is
    // nine columns long: printed as 1-9, recorded as 1 to 10. On the empty line the two columns
    // are equal, a range of no width.
    struct Case {
        const char* line;
        int32_t lineNo;
        const char* printed;
        uint32_t beginCol, endCol;
    } const cases[] = {
        {"         LA    1,X(Y,Z,W)", 7, "prog.asm:7.23 : syntax error, unexpected COMMA, expecting RIGHT_PAREN\n", 23, 24},
        {"", 9, "prog.asm:9.1 : syntax error, unexpected TOK_EOF, expecting OPCODE\n", 1, 1},
        // The end of the statement sits where the scanner left the location.
        {"LOOP     ", 2, "prog.asm:2.1-9 : syntax error, unexpected TOK_EOF, expecting OPCODE\n", 1, 10},
    };
    for (const auto& c : cases) {
        resetScannerState();
        const ParseResult result = parseLine(c.line, c.lineNo);
        EXPECT_EQ(result.errors, c.printed) << c.line;
        const auto& list = tavix::preprocessor::ErrorInformationPool::GetInstance()->GetErrorInformationList();
        // Stops the test if there is not exactly one record, since front() below needs one.
        ASSERT_EQ(list.size(), 1u) << c.line;
        const auto& record = list.front();
        const std::string printed = c.printed;
        // The record holds the message without location and line feed: 3 is the length of " : ",
        // and 4 counts the line feed as well.
        EXPECT_EQ(record.GetErrorString(), printed.substr(printed.find(" : ") + 3, printed.size() - printed.find(" : ") - 4));
        EXPECT_EQ(record.GetErrorCode(), 1006);
        EXPECT_EQ(record.GetErrorFilename(), "prog.asm");
        EXPECT_EQ(record.GetBeginLineNum(), static_cast<uint32_t>(c.lineNo));
        EXPECT_EQ(record.GetEndLineNum(), static_cast<uint32_t>(c.lineNo));
        EXPECT_EQ(record.GetBeginColNum(), c.beginCol) << c.line;
        EXPECT_EQ(record.GetEndColNum(), c.endCol) << c.line;
    }
}

// The scanner records the character under code 1000 and skips it, so the parser sees 1,2 and ends
// with status 0. Whoever needs to know about such a character has to look at the pool, as the
// status does not tell.
TEST_F(VadedGrammarTest, InvalidCharacterDoesNotStopTheStatement)
{
    const ParseResult result = parseLine("         LR    1,?2");
    EXPECT_EQ(treeShape(result.instruction), "|SYMBOL:LR|(DECIMAL:1),(DECIMAL:2)");
    EXPECT_EQ(result.status, 0);
    EXPECT_EQ(recordedErrors(), "1000:?");
}

TEST_F(VadedGrammarTest, TracesGoToStandardError)
{
    // Scanner and parser are put together by hand, because both need their trace switched on
    // before the parse starts. The parser takes its tokens from the scanner that the factory
    // points to, so that pointer must be set first.
    tavix_vaded::VadedFactory factory;
    factory.input_file_ = "prog.asm";
    std::istringstream in("         LR    1,2");
    std::ostringstream echo;
    tavix_vaded::VadedScanner scanner(&in, &echo);
    factory.Lexer = &scanner;
    tavix_vaded::VadedParser parser(factory);
    scanner.set_debug(1);
    parser.set_debug_level(1);
    // The capture has to begin before the parse and end before the checks, so that it holds the
    // trace and nothing else.
    testing::internal::CaptureStderr();
    EXPECT_EQ(parser.parse(), 0);
    const std::string trace = testing::internal::GetCapturedStderr();
    EXPECT_NE(trace.find("Starting parse\n"), std::string::npos);
    // The scanner's lines come between the request and the token.
    EXPECT_NE(trace.find("Reading a token: --"), std::string::npos);
    EXPECT_NE(trace.find("Next token is token OPCODE (prog.asm:1.10-11: )\n"), std::string::npos);
    EXPECT_NE(trace.find("--accepting rule at line "), std::string::npos);
    EXPECT_NE(trace.find("(\"LR\")"), std::string::npos) << trace;
    EXPECT_NE(trace.find("Cleanup: popping"), std::string::npos) << trace.substr(trace.size() - 200);
    // The number depends on the order in which the scanner's start conditions are declared; a new
    // one placed before the others changes it.
    EXPECT_NE(trace.find("--EOF (start condition 2)"), std::string::npos);
    // Rules are numbered in the order of the grammar file, so a rule added at its top changes this
    // text.
    EXPECT_NE(trace.find("Reducing stack by rule 2 "), std::string::npos);
}

TEST_F(VadedGrammarTest, ArbitraryBytesNeverCrash)
{
    // A fixed pseudo-random sequence of lines over all byte values, biased
    // towards the characters the grammar cares about.
    const std::string alphabet = "ABCDEFLPSX019 ,()'=+-*/.\t\r\n";
    uint32_t seed = 12345;
    // A linear congruential generator on 32-bit unsigned arithmetic, which wraps around by
    // definition and so gives the same lines on every platform. The low eight bits are dropped
    // because they repeat after few steps.
    auto next = [&seed] {
        seed = seed * 1103515245u + 12345u;
        return seed >> 8;
    };
    for (int round = 0; round < 3000; ++round) {
        std::string line;
        const size_t length = next() % 40;
        // One byte in four may have any value, the rest come from the alphabet. With random bytes
        // alone, hardly a line would get past the opcode.
        for (size_t i = 0; i < length; ++i)
            line += (next() % 4 == 0) ? static_cast<char>(next() % 256) : alphabet[next() % alphabet.size()];
        // Every third line gets a name and DC in front, so that the random part is read as the
        // operands of a data constant.
        if (round % 3 == 0)
            line = "X DC " + line;
        resetScannerState();
        const ParseResult result = parseLine(line);
        EXPECT_TRUE(result.status == 0 || result.status == 1);
        // Success must come with an instruction. After an error both are possible, as the cases of
        // trees above show, so nothing is asked then.
        if (result.status == 0) {
            EXPECT_NE(result.instruction, nullptr);
        }
    }
    // Nesting this deep must neither exhaust the call stack nor run into a limit of the parser.
    // Since grouping parentheses are dropped, the tree is the same as for "LA 1,A".
    const std::string deep = "         LA    1," + std::string(50000, '(') + "A" + std::string(50000, ')');
    EXPECT_EQ(treeShape(parseLine(deep).instruction), "|SYMBOL:LA|(DECIMAL:1),(SYMBOL:A)");
}

} // namespace
