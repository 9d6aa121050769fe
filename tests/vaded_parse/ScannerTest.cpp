// Statement scanner: tokens per start condition, locations, invalid
// characters and the state kept between lines.
#include <gtest/gtest.h>

#include <string>

#include "LineRun.h"
#include "preprocessor/Resource/ErrorInformationPool.h"
#include "vaded/Parser/VadedScanner.h"

using namespace std::string_literals;
using namespace vaded_test;

namespace {

// Every test starts with an empty error pool and the data switch off. Several scans within one
// test share both, so a test that needs independent lines calls resetScannerState between them.
class VadedScannerTest : public testing::Test {
protected:
    void SetUp() override { resetScannerState(); }
    // Scans with standard error captured (invalid character reports).
    ScanResult scan(const std::string& line, uint32_t lineNo = 1)
    {
        testing::internal::CaptureStderr();
        // scanLine does not capture stderr itself, so the capture here does not nest. stderrText
        // holds the output of the latest scan only.
        ScanResult result = scanLine(line, lineNo);
        stderrText = testing::internal::GetCapturedStderr();
        return result;
    }
    std::string stderrText;
};

// Each row checks three outputs of one line: tokens, recorded errors and echoed text. A quote that
// fits no token is reported while its neighbours scan on their own: in L'* the L becomes a SYMBOL,
// the quote gives 1000:' and the star is MULTIPLY. Lowercase dc is an operation like others and
// does not turn the data switch on, so the F after it is a SYMBOL.
TEST_F(VadedScannerTest, TokensOfLines)
{
    // Rows holding a NUL byte need the s suffix, because a string built from a plain char pointer
    // would end at that byte. In "\0001" the escape takes three octal digits, giving NUL and then
    // the character 1. Splitting a literal before B or 2 keeps that character out of the escape
    // ahead of it.
    struct Case {
        std::string line;
        std::string tokens;
        std::string errors;  // code:keyword of each invalid character
        std::string echoed = "";
    } const cases[] = {
        {"", "", ""},
        {"      ", "", ""},
        {"LOOP", "NAME:LOOP", ""},
        {"         MVC   A(8),=CL8'X'",
         "OPCODE:MVC SYMBOL:A LEFT_PAREN:( DECIMAL_INTEGER:8 RIGHT_PAREN:) COMMA:, EQUAL:= C_TYPE:C L_TYPE:L "
         "DECIMAL_INTEGER:8 QUOTED_STRING:'X'",
         ""},
        {"X        DC    3F'1',AL4(Y+2)",
         "NAME:X OPCODE:DC DECIMAL_INTEGER:3 F_TYPE:F QUOTED_STRING:'1' COMMA:, A_TYPE:A L_TYPE:L DECIMAL_INTEGER:4 "
         "LEFT_PAREN:( SYMBOL:Y PLUS:+ DECIMAL_INTEGER:2 RIGHT_PAREN:)",
         ""},
        {"         DS    0H", "OPCODE:DS DECIMAL_INTEGER:0 H_TYPE:H", ""},
        {"         DS    CL(L'X)", "OPCODE:DS C_TYPE:C L_TYPE:L LEFT_PAREN:( LEN_ATTR:L' SYMBOL:X RIGHT_PAREN:)", ""},
        {"         DC    FD,LD,CL", "OPCODE:DC FD_TYPE:FD COMMA:, LD_TYPE:LD COMMA:, C_TYPE:C L_TYPE:L", ""},
        // Depth counting; blanks after a data operand do not start remarks.
        {"         DC    A((X+1)*2) B",
         "OPCODE:DC A_TYPE:A LEFT_PAREN:( LEFT_PAREN:( SYMBOL:X PLUS:+ DECIMAL_INTEGER:1 RIGHT_PAREN:) MULTIPLY:* "
         "DECIMAL_INTEGER:2 RIGHT_PAREN:) B_TYPE:B",
         ""},
        // A literal's data returns to ordinary operands, whose blanks start remarks.
        {"         MVC   A,=A(B)  X", "OPCODE:MVC SYMBOL:A COMMA:, EQUAL:= A_TYPE:A LEFT_PAREN:( SYMBOL:B RIGHT_PAREN:)",
         ""},
        {"         T     T'X,K'X,D'X,N'X,O'X,I'X,S'X,L'X",
         "OPCODE:T TYP_ATTR:T' SYMBOL:X COMMA:, CNT_ATTR:K' SYMBOL:X COMMA:, DEF_ATTR:D' SYMBOL:X COMMA:, "
         "NUM_ATTR:N' SYMBOL:X COMMA:, OPC_ATTR:O' SYMBOL:X COMMA:, INT_ATTR:I' SYMBOL:X COMMA:, SCL_ATTR:S' "
         "SYMBOL:X COMMA:, LEN_ATTR:L' SYMBOL:X",
         ""},
        {"         L     1,L'*", "OPCODE:L DECIMAL_INTEGER:1 COMMA:, SYMBOL:L MULTIPLY:*", "1000:'"},
        {"         MVI   C'AB''C',B'1'",
         "OPCODE:MVI C_TYPE_SELF:C QUOTED_STRING:'AB''C' COMMA:, B_TYPE_SELF:B QUOTED_STRING:'1'", ""},
        {"         MVI   C'AB", "OPCODE:MVI SYMBOL:C SYMBOL:AB", "1000:'"},
        {"         LA    1A,12", "OPCODE:LA SYMBOL:1A COMMA:, DECIMAL_INTEGER:12", ""},
        {"         LR    1,2   SAVE IT", "OPCODE:LR DECIMAL_INTEGER:1 COMMA:, DECIMAL_INTEGER:2", ""},
        {"         LR    1,\t2", "OPCODE:LR DECIMAL_INTEGER:1 COMMA:, DECIMAL_INTEGER:2", "1000:\t"},
        {"         DC    A(X + 1)", "OPCODE:DC A_TYPE:A LEFT_PAREN:( SYMBOL:X PLUS:+ DECIMAL_INTEGER:1 RIGHT_PAREN:)",
         "1000:  1000: "},
        {"         DC    A(C'A'+X'1',L'Y)",
         "OPCODE:DC A_TYPE:A LEFT_PAREN:( C_TYPE_SELF:C QUOTED_STRING:'A' PLUS:+ X_TYPE_SELF:X QUOTED_STRING:'1' "
         "COMMA:, LEN_ATTR:L' SYMBOL:Y RIGHT_PAREN:)",
         ""},
        {"         DC    AL1(I'X)",
         "OPCODE:DC A_TYPE:A L_TYPE:L DECIMAL_INTEGER:1 LEFT_PAREN:( SYMBOL:I SYMBOL:X RIGHT_PAREN:)", "1000:'"},
        // An unclosed nominal value is echoed, not reported.
        {"         DC    C'ABC", "OPCODE:DC C_TYPE:C", "", "'ABC"},
        {"         dc    F'1'", "OPCODE:dc SYMBOL:F QUOTED_STRING:'1'", ""},
        {"         DC    f'1'", "OPCODE:DC QUOTED_STRING:'1'", "1000:f"},
        {"         DC    U'1'", "OPCODE:DC QUOTED_STRING:'1'", "1000:U"},
        {"         CALL  ,  X", "OPCODE:CALL SYMBOL:X", ""},
        {"* NOTE IT", "OPCODE:NOTE SYMBOL:IT", "1000:*"},
        {"* COMMENT\n", "", ""},
        {"*\n", "", "1000:*", "\n"},
        {"         LR    1,2\r", "OPCODE:LR DECIMAL_INTEGER:1 COMMA:, DECIMAL_INTEGER:2", "1000:\r"},
        {"         LR    1,2  X\r", "OPCODE:LR DECIMAL_INTEGER:1 COMMA:, DECIMAL_INTEGER:2", ""},
        {"X\0LR\0001"s, "NAME:X OPCODE:LR DECIMAL_INTEGER:1", ""},
        {"X LR 1,\0"s "2", "NAME:X OPCODE:LR DECIMAL_INTEGER:1 COMMA:, DECIMAL_INTEGER:2", "1000:\0"s},
        {"\xC1\xFF" "B LR \xA0", "NAME:\xC1\xFF" "B OPCODE:LR SYMBOL:\xA0", ""},
        {"A\x85" "B", "NAME:A NAME:B", "1000:\x85"},
    };
    for (const auto& c : cases) {
        // Without this, errors of earlier rows would pile up in the pool and a DC row would leave
        // the data switch on for the next one.
        resetScannerState();
        const ScanResult result = scan(c.line);
        EXPECT_EQ(tokenKinds(result), c.tokens) << c.line;
        EXPECT_EQ(recordedErrors(), c.errors) << c.line;
        EXPECT_EQ(result.echoed, c.echoed) << c.line;
    }
}

// The expected kind is built from the letters themselves, so "CA" must give CA_TYPE:CA. A
// two-letter type therefore has to win over its first letter, which would otherwise give C_TYPE
// and then A_TYPE.
TEST_F(VadedScannerTest, DataTypeLetters)
{
    const char* const types[] = {"C",  "G",  "X",  "B",  "F",  "H",  "E",  "D",  "L",  "P",  "Z",  "A",  "Y",
                                 "S",  "V",  "J",  "Q",  "R",  "CA", "CE", "CU", "EH", "EB", "ED", "DH", "DB",
                                 "DD", "LH", "LB", "LD", "LQ", "FD", "AD", "VD", "JD", "QD", "QY", "RD", "SY"};
    for (const char* type : types) {
        resetScannerState();
        const ScanResult result = scan(std::string("         DC    ") + type);
        EXPECT_EQ(tokenKinds(result), std::string("OPCODE:DC ") + type + "_TYPE:" + type);
        EXPECT_EQ(recordedErrors(), "") << type;
    }
    // None of these can begin a data operand. Each yields no token and one error 1000 with the
    // character as keyword, and the operation token before it remains.
    for (const char* letter : {"I", "K", "M", "N", "O", "T", "U", "W", "c", "=", ")", "+"}) {
        resetScannerState();
        const ScanResult result = scan(std::string("         DC    ") + letter);
        EXPECT_EQ(tokenKinds(result), "OPCODE:DC") << letter;
        EXPECT_EQ(recordedErrors(), std::string("1000:") + letter);
    }
}

TEST_F(VadedScannerTest, TokenLocations)
{
    // Columns count from 1 and ends are exclusive: X fills column 1, DC fills 10 and 11, F is at
    // 16, and the three characters of '1' run from 17 up to 20.
    const ScanResult data = scan("X        DC    F'1'", 5);
    struct Span {
        uint32_t begin, end;
    } const spans[] = {{1, 2}, {10, 12}, {16, 17}, {17, 20}};
    // Stops the test on a wrong count, since the loop below uses the token index to read spans.
    ASSERT_EQ(data.tokens.size(), std::size(spans));
    for (size_t i = 0; i < data.tokens.size(); ++i) {
        EXPECT_EQ(data.tokens[i].line, 5u);
        EXPECT_EQ(data.tokens[i].beginColumn, spans[i].begin) << data.tokens[i].kind;
        EXPECT_EQ(data.tokens[i].endColumn, spans[i].end) << data.tokens[i].kind;
    }

    // A skipped invalid character does not move the location.
    const ScanResult skipped = scan("         LR    A,?B");
    ASSERT_EQ(skipped.tokens.size(), 4u);
    EXPECT_EQ(skipped.tokens[3].text, "B");
    // B is the 19th character of the line, but the skipped question mark at 18 was not counted, so
    // B is located at 18 to 19.
    EXPECT_EQ(skipped.tokens[3].beginColumn, 18u);
    EXPECT_EQ(skipped.tokens[3].endColumn, 19u);
}

// The report uses the location of the last token returned. The comma spans 17 to 18, so the
// message shows its end, 12.18, and the record holds both columns. The stored text equals the
// printed one without the final newline.
TEST_F(VadedScannerTest, InvalidCharacterReport)
{
    scan("         LR    1,?", 12);
    EXPECT_EQ(stderrText, "[SCANNER]-E-: Invalid Token [?] error!     (prog.asm:12.18)\n");
    const auto& list = tavix::preprocessor::ErrorInformationPool::GetInstance()->GetErrorInformationList();
    // The size is asserted first because front() on an empty list is undefined.
    ASSERT_EQ(list.size(), 1u);
    const auto& record = list.front();
    EXPECT_EQ(record.GetErrorString(), "[SCANNER]-E-: Invalid Token [?] error!     (prog.asm:12.18)");
    EXPECT_EQ(record.GetErrorCode(), 1000);
    EXPECT_EQ(record.GetKeyword(), "?");
    EXPECT_EQ(record.GetErrorFilename(), "prog.asm");
    EXPECT_EQ(record.GetBeginLineNum(), 12u);
    EXPECT_EQ(record.GetBeginColNum(), 17u);  // the comma, the last token returned
    EXPECT_EQ(record.GetEndLineNum(), 12u);
    EXPECT_EQ(record.GetEndColNum(), 18u);
}

TEST_F(VadedScannerTest, StateBetweenLines)
{
    // The data switch survives the line; a line without operation word keeps it.
    scan("         DC    F'1'");
    // The comma stands where an operation is expected and gives no token, so no operation word
    // changes the switch. F is therefore still read as a data type.
    EXPECT_EQ(tokenKinds(scan("X  ,  F'1'")), "NAME:X F_TYPE:F QUOTED_STRING:'1'");
    // LR is no data statement and turns the switch off, so the same line now gives F as a SYMBOL.
    scan("         LR    1,2");
    EXPECT_EQ(tokenKinds(scan("X  ,  F'1'")), "NAME:X SYMBOL:F QUOTED_STRING:'1'");

    // Parentheses left open on one line do not count on the next.
    resetScannerState();
    scan("         DC    A(X");
    // If the open parenthesis of the line before still counted, the one closing after Y would
    // leave the depth at 1, and the blank before B would be reported as it is inside parentheses.
    // The empty error list below rules that out.
    EXPECT_EQ(tokenKinds(scan("         DC    A(Y) B")),
              "OPCODE:DC A_TYPE:A LEFT_PAREN:( SYMBOL:Y RIGHT_PAREN:) B_TYPE:B");
    EXPECT_EQ(recordedErrors(), "");
}

// Runs 8 prefixes with 256 bytes each, 2048 lines in all. Tokens are not compared, because what
// they should be differs by byte and context.
TEST_F(VadedScannerTest, AnyByteInEveryStateEndsTheLine)
{
    // Each byte after the name, operation, operand, data, parenthesis and
    // quote contexts; the scan must end without a crash or a loop.
    const char* const prefixes[] = {"", "X", "X LR ", "X LR A,", "X DC ", "X DC A(", "X DC C'", "X LR A,=F"};
    for (const char* prefix : prefixes)
        for (int byte = 0; byte < 256; ++byte) {
            resetScannerState();
            // The Z and the quote after the byte make the scan continue past it, with a quote that
            // may close an open string or stand alone.
            const std::string line = std::string(prefix) + static_cast<char>(byte) + "Z'";
            scan(line);
        }
    const std::string longLine = "X DC A(" + std::string(200000, '(') + std::string(100000, 'A');
    // X, DC, A and the first parenthesis make 4 tokens, the further parentheses 200000, and the
    // whole run of A letters a single symbol: 200005.
    EXPECT_EQ(scan(longLine).tokens.size(), 200005u);
}

} // namespace
