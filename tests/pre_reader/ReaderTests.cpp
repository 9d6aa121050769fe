// The source reader on card images: fields, quotes, continuations, comments,
// synonyms and the faults that end an input.
#include <gtest/gtest.h>

#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "preprocessor/LineHandler/LineHandler.h"
#include "preprocessor/LineHandler/OpcodeTable.h"

using namespace tavix;
using namespace tavix::preprocessor;

namespace {

// Columns 1-71 of a card, then column 72 and a sequence field in 73-80.
std::string card(const std::string& text, char mark = ' ', const std::string& sequence = "SEQ00010")
{
    std::string line = text;
    // Pads or cuts to 71 columns, so the mark falls in column 72 whatever the text's length, and
    // an eight-character sequence fills the card to column 80.
    line.resize(71, ' ');
    return line + mark + sequence;
}

// Flat copy of one statement, so that tests can compare fields after the reader's own object is
// gone. The kinds are comment, model and PROC statement. Comments leave the three text fields
// empty, and line is the first card of the statement.
struct Record {
    std::string kind; // "C", "M" or "P"
    std::string name;
    std::string opCode;
    std::string operand;
    int line = 0;
};

// Everything one input produced. Since reading stops at a negative code even for a normal end,
// endCode is filled for every input, READ_END being the good one.
struct ReadResult {
    std::vector<Record> records;
    int endCode = 0;   // the negative code that ended the input
    int endLine = 0;   // line of the card being read when it ended
};

// Reads an input to its end in the order the reader needs: initialize to clear the previous
// statement, readStatement to collect its cards, segmentStatement to split them.
ReadResult readAll(const std::string& text)
{
    std::istringstream in(text);
    LineHandler reader;
    ReadResult result;
    int position = 1;
    while (true) {
        reader.initialize();
        const int rc = reader.readStatement(&in);
        if (rc < 0) {
            result.endCode = rc;
            result.endLine = position + reader.getLineCount() - 1;
            break;
        }
        // The caller owns the statement. Some cards, such as one beginning with //, give none.
        std::unique_ptr<Statement> statement(reader.segmentStatement());
        if (statement) {
            Record record;
            record.line = position;
            if (statement->getType() == STMT_TYPE_COMMENT) {
                record.kind = "C";
            } else {
                auto* inst = static_cast<InstStatement*>(statement.get());
                // On an InstStatement getType tells PROC from model statements, while on the base
                // Statement it tells comments from instructions.
                record.kind = inst->getType() == INST_STMT_TYPE_PROC ? "P" : "M";
                record.name = inst->getName();
                record.opCode = inst->getOpCode();
                record.operand = inst->getOperand();
            }
            result.records.push_back(record);
        }
        // Advances by the cards used even when no record came out, otherwise the lines of later
        // statements would be too low.
        position += reader.getLineCount();
    }
    return result;
}

// One source text and the single record it must give. expected.line keeps its default because the
// test doesn't compare it.
struct FieldCase {
    const char* title;
    std::string source;
    Record expected;
};

class ReaderFields : public ::testing::TestWithParam<FieldCase> {};

// Requires exactly one record, so a continuation card taken for a statement of its own fails here,
// and a normal end, so a fault after a good record isn't missed.
TEST_P(ReaderFields, SplitsOneStatement)
{
    const FieldCase& c = GetParam();
    const ReadResult result = readAll(c.source);
    ASSERT_EQ(result.records.size(), 1u) << c.title;
    const Record& r = result.records[0];
    EXPECT_EQ(r.kind, c.expected.kind) << c.title;
    EXPECT_EQ(r.name, c.expected.name) << c.title;
    EXPECT_EQ(r.opCode, c.expected.opCode) << c.title;
    EXPECT_EQ(r.operand, c.expected.operand) << c.title;
    EXPECT_EQ(result.endCode, LineHandler::READ_END) << c.title;
}

// These 15 characters leave 56 blanks up to column 71. The expected operand of the EXEC case needs
// that length, because the blanks are kept when the cards are joined.
const std::string execFirst = " EXEC CICS SEND";

// An ordinary operand continues at column 16 if it ended with a comma or ran to column 71. " MVC "
// takes 5 columns, so 66 letters A fill the card exactly, and ",B" is joined without a comma
// before it. A name filling all 71 columns is joined the same way and reaches 73 characters. EXEC
// CICS cards keep their blanks: " EXEC CICS RETURN" has 17 characters, so 54 blanks come before
// END-EXEC. The quote in L'x is an attribute and ends at the blank, whereas D' after an equals
// sign opens a string.
INSTANTIATE_TEST_SUITE_P(
    Cards, ReaderFields,
    ::testing::Values(
        FieldCase{"remark dropped", card(" MVC   A,B     MOVE IT") + "\n", {"M", "", "MVC", "A,B"}},
        FieldCase{"letters raised outside quotes", "label mvc a,b\n", {"M", "LABEL", "MVC", "A,B"}},
        FieldCase{"string keeps case and blank", "X DC C'ab c' remark\n", {"M", "X", "DC", "C'ab c'"}},
        FieldCase{"attribute quote opens no string", " LA 1,L'x more\n", {"M", "", "LA", "1,L'X"}},
        FieldCase{"DC quote after a length is a string", " DC CL8'x y'\n", {"M", "", "DC", "CL8'x y'"}},
        FieldCase{"literal D' is a string quote", " LD 0,=D'1'  remark x\n", {"M", "", "LD", "0,=D'1'"}},
        FieldCase{"blank inside parentheses", " LA A(2,3),B(X Y) rem\n", {"M", "", "LA", "A(2,3),B(X Y)"}},
        FieldCase{"tab is no separator", " MVC\tA,B\n", {"M", "", "MVC\tA,B", ""}},
        FieldCase{"columns 73-80 ignored", card(" MVC A,B", ' ', "ZZZZZZZZ") + "\n", {"M", "", "MVC", "A,B"}},
        FieldCase{"carriage return is a blank", " MVC A,B\r\n", {"M", "", "MVC", "A,B"}},
        FieldCase{"last line without newline", " MVC A,B", {"M", "", "MVC", "A,B"}},
        FieldCase{"blank card", "\n", {"M", "", "", ""}},
        FieldCase{"MACRO takes no operand", " MACRO  X,Y\n", {"P", "", "MACRO", ""}},
        FieldCase{"MEND takes no operand", " MEND  X\n", {"P", "", "MEND", ""}},
        FieldCase{"MEXIT takes no operand", " MEXIT X\n", {"P", "", "MEXIT", ""}},
        FieldCase{".A ANOP takes no operand", ".A ANOP X\n", {"P", ".A", "ANOP", ""}},
        FieldCase{"conditional assembly is PROC", "&A SETA &B+1\n", {"P", "&A", "SETA", "&B+1"}},
        FieldCase{"++INCLUDE is a COPY", " ++INCLUDE MEMBER\n", {"P", "", "++INCLUDE", "MEMBER"}},
        FieldCase{"LOCTR drops its operand", "L1 LOCTR X\n", {"M", "L1", "LOCTR", ""}},
        FieldCase{"EXEC SQL operand ends at a blank", " EXEC SQL SELECT X\n", {"M", "", "EXEC", "SQL"}},
        FieldCase{"comma then remark continues from column 16",
                  card(" MVC A,  FIRST PART", 'X') + "\n" + card("               B  SECOND") + "\n",
                  {"M", "", "MVC", "A,B"}},
        FieldCase{"no comma: continuation is remarks",
                  card(" MVC A  FIRST PART", 'X') + "\n" + card("               B") + "\n",
                  {"M", "", "MVC", "A"}},
        FieldCase{"column 16 blank: continuation is remarks",
                  card(" MVC A,", 'X') + "\n" + card("                B") + "\n", {"M", "", "MVC", "A,"}},
        FieldCase{"operand running to column 71 continues",
                  card(" MVC " + std::string(66, 'A'), 'X') + "\n" + card("               ,B") + "\n",
                  {"M", "", "MVC", std::string(66, 'A') + ",B"}},
        FieldCase{"name only, rest on the continuation",
                  card("NAME", 'X') + "\n" + card("               MVC A,B") + "\n", {"M", "NAME", "MVC", "A,B"}},
        FieldCase{"name cut by column 72 is joined",
                  card(std::string(71, 'N'), 'X') + "\n" + card("               NN MVC A") + "\n",
                  {"M", std::string(73, 'N'), "MVC", "A"}},
        FieldCase{"EXEC CICS continues from the first non-blank column",
                  card(execFirst, 'X') + "\n" + card("    MAP('M')") + "\n",
                  {"M", "", "EXEC", "CICS SEND" + std::string(71 - execFirst.size(), ' ') + "MAP('M')"}},
        FieldCase{"EXEC continuation card left blank adds nothing",
                  card(" EXEC CICS RETURN", 'X') + "\n" + card("", 'X') + "\n" + card("  END-EXEC") + "\n",
                  {"M", "", "EXEC", "CICS RETURN" + std::string(71 - 17, ' ') + "END-EXEC"}}),
    [](const ::testing::TestParamInfo<FieldCase>& info) { return "Case" + std::to_string(info.index); });

TEST(ReaderStatements, CommentsAndLinePositions)
{
    const std::string source = card("* open comment", 'X') + "\n" +   // 1 (continued)
                               card(" MVC anything") + "\n" +         // 2: skipped continuation
                               ".* macro comment\n" +                  // 3
                               "//JOB CARD\n" +                        // 4: no record
                               card(" LA 1,", 'X') + "\n" +           // 5
                               card("               2") + "\n" +      // 6
                               card(" BR 14", ' ') + "\n";             // 7
    const ReadResult result = readAll(source);
    ASSERT_EQ(result.records.size(), 4u);
    EXPECT_EQ(result.records[0].kind, "C");
    EXPECT_EQ(result.records[0].line, 1);
    EXPECT_EQ(result.records[1].kind, "C");
    EXPECT_EQ(result.records[1].line, 3);
    EXPECT_EQ(result.records[2].operand, "1,2");
    EXPECT_EQ(result.records[2].line, 5);
    EXPECT_EQ(result.records[3].opCode, "BR");
    EXPECT_EQ(result.records[3].line, 7);
}

TEST(ReaderStatements, TraceForms)
{
    std::istringstream in("X MVC A,B\n* NOTE\n");
    LineHandler reader;
    reader.initialize();
    ASSERT_EQ(reader.readStatement(&in), 0);
    std::unique_ptr<Statement> inst(reader.segmentStatement());
    // The trace shows a line number that the caller supplies; the other text comes from the
    // record's name, operation and operand, separated by tabs.
    inst->setLinePosition(1);
    EXPECT_EQ(inst->toString(), "M(1)[X\tMVC\tA,B]");
    reader.initialize();
    ASSERT_EQ(reader.readStatement(&in), 0);
    std::unique_ptr<Statement> comment(reader.segmentStatement());
    comment->setLinePosition(2);
    // A comment's trace has nothing between the brackets, not even the text of the card.
    EXPECT_EQ(comment->toString(), "C(2)[]");
}

// An input that ends early or at an edge, with the number of records that must survive and the
// place where reading stops. endLine can be one past the last line, since meeting the end counts
// as a read.
struct FaultCase {
    const char* title;
    std::string source;
    size_t recordsBefore;
    int endCode;
    int endLine;
};

class ReaderFaults : public ::testing::TestWithParam<FaultCase> {};

// Records read before the fault must be kept and those after it must not appear, so the count is
// checked along with the code and the line.
TEST_P(ReaderFaults, EndTheInputWithTheirCode)
{
    const FaultCase& c = GetParam();
    const ReadResult result = readAll(c.source);
    EXPECT_EQ(result.records.size(), c.recordsBefore) << c.title;
    EXPECT_EQ(result.endCode, c.endCode) << c.title;
    EXPECT_EQ(result.endLine, c.endLine) << c.title;
}

INSTANTIATE_TEST_SUITE_P(
    Inputs, ReaderFaults,
    ::testing::Values(
        FaultCase{"1023 characters are read", " MVC A,B" + std::string(1015, ' ') + "\n BR 14\n", 2,
                  LineHandler::READ_END, 3},
        FaultCase{"1024 characters end the input", " MVC A,B\n" + std::string(1024, 'X') + "\n BR 14\n", 1,
                  LineHandler::READ_TOO_LONG, 2},
        FaultCase{"too long continuation card", card(" MVC A,", 'X') + "\n" + std::string(2000, ' ') + "\n", 0,
                  LineHandler::READ_TOO_LONG, 2},
        FaultCase{"unfinished statement at end of input", " BR 14\n" + card(" MVC A,", 'X') + "\n", 1,
                  LineHandler::READ_UNFINISHED, 3},
        FaultCase{"comment continued past the end loses nothing", card("* NOTE", 'X'), 1, LineHandler::READ_END, 3},
        FaultCase{"empty input", "", 0, LineHandler::READ_END, 1},
        FaultCase{"NUL byte ends the input", " BR 14\n B" + std::string(1, '\0') + "R 14\n BR 14\n", 1,
                  LineHandler::READ_BAD_BYTE, 2},
        FaultCase{"endless NUL bytes end at the first", std::string(5000, '\0'), 0, LineHandler::READ_BAD_BYTE, 1},
        FaultCase{"CR-only line ends", " BR 14\r BR 14\r", 0, LineHandler::READ_BAD_BYTE, 1},
        FaultCase{"CR LF is a line end", " BR 14\r\n BR 14\r\n", 2, LineHandler::READ_END, 3}),
    [](const ::testing::TestParamInfo<FaultCase>& info) { return "Case" + std::to_string(info.index); });

TEST(ReaderSynonyms, OpsynOfConditionalWordsTakesEffectWhileReading)
{
    // Each synonym has to work on the very next statement, because the reader needs the real word
    // to decide the kind and whether an operand follows. RDXMC becomes MACRO, so IGNORED is
    // dropped. The names stay in the shared table, hence their unusual spelling.
    const ReadResult result = readAll("RDXIF OPSYN AIF\n"
                                      " RDXIF (&A).B\n"
                                      "RDXMC OPSYN MACRO\n"
                                      " RDXMC IGNORED\n"
                                      "RDXMV OPSYN MVC\n"
                                      " RDXMV A,B\n");
    ASSERT_EQ(result.records.size(), 6u);
    EXPECT_EQ(result.records[0].kind, "P");
    EXPECT_EQ(result.records[1].kind, "P");
    EXPECT_EQ(result.records[1].opCode, "AIF");
    EXPECT_EQ(result.records[3].opCode, "MACRO");
    EXPECT_EQ(result.records[3].operand, "");
    // Synonyms of machine instructions are left to the interpreter.
    EXPECT_EQ(result.records[5].kind, "M");
    EXPECT_EQ(result.records[5].opCode, "RDXMV");
}

TEST(ReaderSynonyms, SynonymBackToItsTargetMakesNoCycle)
{
    // Taken literally, the two statements would make the words point at each other. RDXGO must
    // still resolve to AGO, and AGO must stay itself and keep its PROC kind.
    const ReadResult result = readAll("RDXGO OPSYN AGO\nAGO OPSYN RDXGO\n RDXGO .A\n AGO .B\n");
    ASSERT_EQ(result.records.size(), 4u);
    EXPECT_EQ(result.records[2].opCode, "AGO");
    EXPECT_EQ(result.records[3].opCode, "AGO");
    EXPECT_EQ(result.records[3].kind, "P");
}

TEST(ReaderSynonyms, OpsynWithBlankOperandDeletesTheWord)
{
    const ReadResult result = readAll("ACTR OPSYN\n ACTR 100\n");
    // Both statements give a record. After the deletion ACTR is an unknown word, and unknown words
    // are model statements.
    ASSERT_EQ(result.records.size(), 2u);
    EXPECT_EQ(result.records[1].kind, "M");
    // Puts the word back into the shared table, as later tests would otherwise read ACTR as a
    // model statement.
    OpcodeTable::getReference()->addOpCode("ACTR", OPCODE_TYPE_ACTR);
}

} // namespace

namespace {

TEST(ReaderBytes, InvisibleBytesAreNotedOncePerLineWithTheirColumn)
{
    // The hex escape ends at P because P is no hex digit. A name starting with a letter from A to
    // F would be swallowed by the escape, and the string would have to be split.
    std::istringstream in("\xEF\xBB\xBFP CSECT\nX\tDC\f\tF'1'\n");
    LineHandler reader;
    reader.initialize();
    ASSERT_EQ(reader.readStatement(&in), 0);
    ASSERT_EQ(reader.getCardNotes().size(), 1u);
    // The mark's three bytes give one note at column 1, and it is a warning.
    EXPECT_EQ(reader.getCardNotes()[0].column, 1);
    EXPECT_FALSE(reader.getCardNotes()[0].isError);
    const std::unique_ptr<Statement> first(reader.segmentStatement());
    EXPECT_EQ(static_cast<InstStatement*>(first.get())->getName(), "P") << "the byte-order mark is dropped";

    reader.initialize();
    ASSERT_EQ(reader.readStatement(&in), 0);
    const std::vector<LineHandler::CardNote>& notes = reader.getCardNotes();
    // The mark's note from the first line is gone, as the notes belong to the statement just read.
    // The second tab, in column 6, gets no note of its own.
    ASSERT_EQ(notes.size(), 2u) << "one note per kind of byte on a line";
    EXPECT_EQ(notes[0].column, 2);
    // Compares the first ten characters, so the explanation after the name of the byte can change
    // without breaking the test.
    EXPECT_EQ(std::string(notes[0].text).substr(0, 10), "tab (0x09)");
    EXPECT_TRUE(notes[0].isError) << "a tab that joins the name and operation fields";
    EXPECT_EQ(notes[1].column, 5);
    // The form feed follows DC directly and is a warning, unlike the tab between X and DC.
    EXPECT_FALSE(notes[1].isError);
    EXPECT_EQ(std::string(notes[1].text).substr(0, 16), "form feed (0x0C)");
}

} // namespace

namespace {

// Text of a continuation card before the column it is read from is noted once a card, at its
// first non-blank column, as a warning; a tab there is noted as the tab it is, too. An EXEC
// statement's card is read from its first non-blank column after column 1, so only column 1
// can be lost. A continued operand after a blank column 16 is read as remarks: noted at its
// first column. A comment's continuation cards are part of it: one that looks like a
// statement (text before column 16) is noted, another comment card is not.
TEST(ReaderContinuations, TextBeforeTheContinueColumnIsNoted)
{
    // The first card is always marked as continued, and the columns refer to the second one. An
    // empty list means that the card must pass without a note.
    struct Case {
        std::string first;
        std::string continuation;
        std::vector<int> columns; // of the notes on the continuation card
        std::string operand;
    };
    // In the first row B stands in column 13 and C in column 16, so C is joined and B is noted.
    // The tab row has two notes at column 1, one for the tab and one for text before column 16.
    // The EXEC card has 26 characters, which leaves 45 blanks before X. Inside parentheses a blank
    // column 16 doesn't end the operand: "A,(B," ends at column 20, so 51 blanks plus that column
    // make 52.
    const Case cases[] = {
        {"         MVC   A,", "            B  C", {13}, "A,C"},
        {"         MVC   A,", "            B", {13}, "A,"},
        {"         MVC   A,", "  X            B", {3}, "A,B"},
        {"         MVC   A,", "\t              B", {1, 1}, "A,B"},
        {"         MVC   A,", "               B", {}, "A,B"},
        {"         EXEC  CICS RETURN", "Y    X", {1}, "CICS RETURN" + std::string(45, ' ') + "X"},
        {"         EXEC  CICS RETURN", "     X", {}, "CICS RETURN" + std::string(45, ' ') + "X"},
        {"         MVC   A,", "                B", {17}, "A,"},
        {"         MVC   A,   REMARK", "                B", {17}, "A,"},
        {"         MVC   A,B  REMARK", "                MORE REMARK", {}, "A,B"},
        {"         MVC   A,(B,", "                C)", {}, "A,(B," + std::string(52, ' ') + "C)"},
        {"* COMMENT", "C1       CSECT", {1}, ""},
        {".* COMMENT", "         BR    14", {10}, ""},
        {"* COMMENT", "* ANOTHER COMMENT", {}, ""},
        {"* COMMENT", "               MORE OF THE COMMENT", {}, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.continuation);
        std::istringstream in(card(c.first, 'X') + "\n" + card(c.continuation) + "\n");
        LineHandler reader;
        reader.initialize();
        // One call reads both cards, so the notes and the operand can be taken from the reader
        // without splitting the statement.
        ASSERT_EQ(reader.readStatement(&in), 0);
        std::vector<int> columns;
        for (const LineHandler::CardNote& note : reader.getCardNotes()) {
            // Cards are counted within the statement, starting at 1, so a note on the first card
            // would fail here.
            EXPECT_EQ(note.card, 2);
            EXPECT_FALSE(note.isError) << note.text;
            columns.push_back(note.column);
        }
        EXPECT_EQ(columns, c.columns);
        // Rows that give a note still check the operand, since a warning must not change what is
        // read. For comments it stays empty.
        EXPECT_EQ(reader.getOperand(), c.operand);
    }
}

} // namespace
