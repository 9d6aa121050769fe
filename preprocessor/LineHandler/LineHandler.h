#pragma once
// LineHandler: reads assembler source in the 80-column card layout and cuts
// each statement into name, operation and operand fields.
//
// Columns 1-71 hold the statement, a non-blank column 72 continues it on the
// next card (text from column 16, or for EXEC statements from the first
// non-blank column from column 2; text before that column is noted, as it is
// not read, and so is a continued operand that starts after column 16, as it
// is read as remarks), columns 73-80 are ignored. A comment's continuation
// cards are part of the comment: one with text before column 16 is noted.
#include <array>
#include <cstddef>
#include <istream>
#include <string>
#include <vector>

#include "preprocessor/LineHandler/Statement.h"

namespace tavix::preprocessor {

enum FieldState {
    FIELD_NONE = 0,
    FIELD_NAME = 1,
    FIELD_OPCODE = 2,
    FIELD_OPERAND = 3,
    FIELD_REMARK = 4,
    FIELD_COMMENT_MACRO = 5,
    FIELD_COMMENT_OPEN = 6,
};

class LineHandler {
public:
    // Longest line (without its newline) that can be read.
    static constexpr std::size_t MaxLineLength = 1023;
    static constexpr int CardWidth = 82;

    // Results of readStatement besides 0 (a statement, or a "//" card, was read).
    static constexpr int READ_END = -1;        // end of input, nothing pending
    static constexpr int READ_TOO_LONG = -2;   // a line of 1024 characters or more
    static constexpr int READ_UNFINISHED = -3; // end of input while a continuation card was expected
    static constexpr int READ_BAD = -4;        // stream failure
    static constexpr int READ_BAD_BYTE = -5;   // a byte no source holds (see CardNote)

    // What a card holds that does not do what it looks like: a byte that cannot be seen
    // (NUL, tab, form feed, carriage return, a byte-order mark), text of a continuation
    // card before the column its statement continues from or, for a continued operand,
    // after a blank continue column, or a statement-like card that continues a comment.
    // Where it is and what it does.
    // An error fails the run; NUL and a carriage return without a line feed also end the
    // input (READ_BAD_BYTE).
    struct CardNote {
        int card;         // card of the statement, from 1 (as getLineCount counts)
        int column;       // from 1
        char byte;        // the first byte
        bool isError;
        const char* text; // the byte in hexadecimal and what it does
    };

    LineHandler();

    void initialize();
    // Reads the cards of one statement: 0 when one was read, a negative
    // READ_ value when the input ends (normally or on one of the faults).
    int readStatement(std::istream* in);
    // The record of the statement just read; nullptr for a "//" card.
    // The caller owns the record.
    Statement* segmentStatement();

    std::string getName() const;
    std::string getOpCode() const;
    std::string getOperand() const;
    std::string getOrgLine() const;
    FieldState getState() const { return State; }
    int getLineCount() const { return LineCount; }
    // What was noted while the last statement was read; with READ_BAD_BYTE
    // the last note is the byte that ended the input.
    const std::vector<CardNote>& getCardNotes() const { return CardNotes; }

    static std::string trim(const std::string& text);

private:
    int getLine(std::istream* in);
    bool noteInvisibleBytes(std::size_t start, std::size_t length, bool lineFeed);
    void noteTabInField(int column);
    void noteFirstText(int from, int to, const char* text);
    void analyzeLine(int start);
    void transitState(FieldState state);
    // Appends the columns RunBegin..RunEnd of the card to the field of the
    // current state: a field's text is taken a run of columns at a time.
    void flushRun();
    bool isQuoteForLiteral(int column) const;
    bool isContinueLine() const;
    void handleOpSyn(const std::string& name, const std::string& operand);
    bool opCodeBeginsExec() const;

    FieldState State = FIELD_NAME;
    char Line[CardWidth];
    bool HasLastOperandChar = false;
    char LastOperandChar = 0;
    bool InQuote = false;
    bool IsVariable = false;
    int BracketCount = 0;
    // Name and operation fields; a field that a card leaves blank starts
    // again on the next card, one cut by column 72 is joined.
    std::string Name;
    std::string OpCode;
    std::string Operand;
    int OperandCount = 0;
    int RunBegin = 0;
    int RunEnd = 0; // 0: no run pending
    int LineCount = 0;
    bool IsSkipCard = false;
    // The line being read: at most MaxLineLength characters, read in place.
    std::array<char, MaxLineLength + 1> Buffer;
    bool AtInputStart = true;
    std::vector<CardNote> CardNotes;
};

} // namespace tavix::preprocessor
