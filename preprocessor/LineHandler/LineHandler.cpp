// The source reader: card images to statement records.
#include "preprocessor/LineHandler/LineHandler.h"

#include <cstdint>
#include <cstring>
#include <iterator>
#include <string_view>

#include "preprocessor/LineHandler/OpcodeTable.h"

namespace tavix::preprocessor {

namespace {

bool isBlankOrTab(char c)
{
    return c == ' ' || c == '\t';
}

bool isSymbolChar(char c)
{
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '$' || c == '#' ||
           c == '@' || c == '_';
}

// The text without its leading and trailing blanks and tabs, in place.
std::string_view trimmedView(std::string_view text)
{
    std::size_t begin = 0;
    std::size_t end = text.size();
    while (begin < end && isBlankOrTab(text[begin])) {
        ++begin;
    }
    while (end > begin && isBlankOrTab(text[end - 1])) {
        --end;
    }
    return text.substr(begin, end - begin);
}

bool beginsWith(std::string_view text, std::string_view prefix)
{
    return text.substr(0, prefix.size()) == prefix;
}

// Bytes that cannot be seen in a source line, and what they do to a statement.
struct InvisibleByte {
    char byte;
    bool isError; // the input is not read further
    const char* text;
};

const char* const TabText = "tab (0x09) is one column, not blanks up to a tab stop: the columns after it are not "
                            "where they look";

const InvisibleByte InvisibleBytes[] = {
    {'\0', true, "NUL byte (0x00): a source holds no NUL bytes; the input is not read further"},
    {'\r', true,
     "carriage return (0x0D) without a line feed: only a line feed (LF or CR LF) ends a line, so CR-only line "
     "ends join lines; the input is not read further"},
    {'\t', false, TabText},
    {'\f', false, "form feed (0x0C) is read as a character of the statement, not as a page break"},
};

// A tab in the name, operation or operand field (outside quotes) changes the statement.
const char* const TabInFieldText =
    "tab (0x09) in a statement field is not a blank: it separates no fields and is one column, not blanks up to "
    "a tab stop, so this statement's fields and columns are not where they look; use blanks";

// True when a byte of [data, data + length) is a control byte (below 0x20), tested eight
// bytes at a time: a byte below 0x20 with its top bit clear sets the top bit of its
// difference from 0x20.
bool hasControlByte(const char* data, std::size_t length)
{
    constexpr std::uint64_t ones = 0x0101010101010101ULL;
    std::size_t i = 0;
    for (; i + sizeof(std::uint64_t) <= length; i += sizeof(std::uint64_t)) {
        std::uint64_t word = 0;
        std::memcpy(&word, data + i, sizeof(word));
        if (((word - ones * 0x20) & ~word & ones * 0x80) != 0) {
            return true;
        }
    }
    for (; i < length; ++i) {
        if (static_cast<unsigned char>(data[i]) < 0x20) {
            return true;
        }
    }
    return false;
}

// Columns of a continuation card before the one it continues from are not read: column 16,
// or for an EXEC statement the first non-blank column from column 2.
const char* const TextBeforeContinueColumnText =
    "continuation card has non-blank characters before the continue column (column 16): they are not part of the "
    "statement";
const char* const TextInColumnOneOfExecText =
    "continuation card of an EXEC statement has a non-blank column 1: it is not part of the statement";
// A comment with a non-blank column 72 takes the next card as its continuation.
const char* const CardOfCommentText =
    "card continues the comment before it (non-blank column 72 there): it is part of the comment, not a "
    "statement";
// A blank continue column ends the continued operand: the rest of the card is remarks.
const char* const BlankContinueColumnText =
    "continuation card has a blank continue column (column 16): the text from here is read as remarks, not as "
    "part of the statement";

const char* const ByteOrderMark = "\xEF\xBB\xBF";
const char* const ByteOrderMarkText = "byte-order mark (0xEF 0xBB 0xBF) at the start of the file ignored";

} // namespace

LineHandler::LineHandler()
{
    std::memset(Line, ' ', sizeof(Line));
}

void LineHandler::initialize()
{
    State = FIELD_NAME;
    LineCount = 0;
    OperandCount = 0;
    BracketCount = 0;
    InQuote = false;
    IsVariable = false;
    HasLastOperandChar = false;
    LastOperandChar = 0;
    IsSkipCard = false;
    RunEnd = 0;
    CardNotes.clear();
    Name.clear();
    OpCode.clear();
    Operand.clear();
    std::memset(Line, ' ', sizeof(Line));
}

std::string LineHandler::trim(const std::string& text)
{
    return std::string(trimmedView(text));
}

int LineHandler::getLine(std::istream* in)
{
    std::memset(Line, ' ', sizeof(Line));
    ++LineCount;
    if (in == nullptr) {
        return READ_END;
    }
    // At most MaxLineLength characters are taken, so an endless line ends the input.
    in->getline(Buffer.data(), static_cast<std::streamsize>(Buffer.size()));
    if (in->bad()) {
        return READ_BAD;
    }
    auto length = static_cast<std::size_t>(in->gcount());
    const bool lineFeed = !in->fail() && !in->eof();
    const bool tooLong = in->fail() && !in->eof();
    if (in->fail() && length == 0) {
        return READ_END;
    }
    if (lineFeed) {
        --length; // the line feed was taken, not stored
    }
    std::size_t start = 0;
    if (AtInputStart) {
        AtInputStart = false;
        if (length >= 3 && std::memcmp(Buffer.data(), ByteOrderMark, 3) == 0) {
            start = 3;
            CardNotes.push_back({LineCount, 1, ByteOrderMark[0], false, ByteOrderMarkText});
        }
    }
    if (noteInvisibleBytes(start, length, lineFeed)) {
        return READ_BAD_BYTE;
    }
    if (tooLong) {
        return READ_TOO_LONG;
    }
    const std::size_t visible = length - start;
    std::memcpy(Line, Buffer.data() + start, visible < static_cast<std::size_t>(CardWidth) ? visible : CardWidth);
    // A carriage return before the line feed reads as a blank.
    if (lineFeed && visible > 0 && Buffer[length - 1] == '\r' && visible <= static_cast<std::size_t>(CardWidth)) {
        Line[visible - 1] = ' ';
    }
    return 0;
}

// Notes the invisible bytes of Buffer[start, length), each kind once per line; true at
// the first one that ends the input.
bool LineHandler::noteInvisibleBytes(std::size_t start, std::size_t length, bool lineFeed)
{
    // The carriage return of a CR LF line end is no finding.
    const std::size_t end = lineFeed && length > start && Buffer[length - 1] == '\r' ? length - 1 : length;
    if (!hasControlByte(Buffer.data() + start, end - start)) {
        return false;
    }
    unsigned noted = 0; // one bit per entry of InvisibleBytes
    for (std::size_t i = start; i < end; ++i) {
        const char c = Buffer[i];
        if (static_cast<unsigned char>(c) >= 0x20) {
            continue;
        }
        for (unsigned kind = 0; kind < std::size(InvisibleBytes); ++kind) {
            const InvisibleByte& entry = InvisibleBytes[kind];
            if (entry.byte != c || (noted & (1U << kind)) != 0) {
                continue;
            }
            noted |= 1U << kind;
            CardNotes.push_back({LineCount, static_cast<int>(i - start + 1), c, entry.isError, entry.text});
            if (entry.isError) {
                return true;
            }
        }
    }
    return false;
}

// The tab note of the card being analysed becomes an error at this column (once a card).
void LineHandler::noteTabInField(int column)
{
    for (CardNote& note : CardNotes) {
        if (note.card == LineCount && note.text == TabText) {
            note = {LineCount, column, '\t', true, TabInFieldText};
        }
    }
}

// Notes the first non-blank column of the card in [from, to) as `text` (once a card).
void LineHandler::noteFirstText(int from, int to, const char* text)
{
    for (int column = from; column < to; ++column) {
        if (Line[column - 1] != ' ') {
            CardNotes.push_back({LineCount, column, Line[column - 1], false, text});
            return;
        }
    }
}

bool LineHandler::isContinueLine() const
{
    return Line[71] != ' ';
}

bool LineHandler::opCodeBeginsExec() const
{
    return beginsWith(trimmedView(OpCode), "EXEC");
}

int LineHandler::readStatement(std::istream* in)
{
    initialize();
    int rc = getLine(in);
    if (rc < 0) {
        return rc;
    }
    if (Line[0] == '/' && Line[1] == '/') {
        IsSkipCard = true;
        return 0;
    }

    if (Line[0] == ' ') {
        transitState(FIELD_NONE);
    } else if (Line[0] == '.' && Line[1] == '*') {
        State = FIELD_COMMENT_MACRO;
    } else if (Line[0] == '*') {
        State = FIELD_COMMENT_OPEN;
    }
    analyzeLine(1);

    while (isContinueLine()) {
        rc = getLine(in);
        if (rc == READ_END) {
            // A comment loses nothing; any other statement is unfinished.
            const bool comment = State == FIELD_COMMENT_MACRO || State == FIELD_COMMENT_OPEN;
            return comment ? 0 : READ_UNFINISHED;
        }
        if (rc < 0) {
            return rc;
        }
        if (State == FIELD_COMMENT_MACRO || State == FIELD_COMMENT_OPEN) {
            // A comment card loses nothing; text before the continue column looks like a statement.
            if (Line[0] != '*' && !(Line[0] == '.' && Line[1] == '*')) {
                noteFirstText(1, 16, CardOfCommentText);
            }
            continue;
        }
        int start = 16;
        if (opCodeBeginsExec()) {
            start = 2;
            while (start <= 71 && Line[start - 1] == ' ') {
                ++start;
            }
        }
        noteFirstText(1, start, start == 16 ? TextBeforeContinueColumnText : TextInColumnOneOfExecText);
        if (start > 71) {
            continue; // a blank card adds nothing
        }
        if (State == FIELD_REMARK && HasLastOperandChar && LastOperandChar == ',') {
            State = FIELD_OPERAND;
        }
        if (Line[start - 1] == ' ' && BracketCount <= 0 && !InQuote) {
            if (State == FIELD_OPERAND) {
                noteFirstText(start + 1, 72, BlankContinueColumnText);
            }
            State = FIELD_REMARK;
        }
        // A field left blank so far starts again; text cut by column 72 is joined.
        if (State == FIELD_NAME && trimmedView(Name).empty()) {
            Name.clear();
        } else if (State == FIELD_OPCODE && trimmedView(OpCode).empty()) {
            OpCode.clear();
        }
        analyzeLine(start);
    }
    return 0;
}

void LineHandler::transitState(FieldState state)
{
    flushRun();
    if (state != FIELD_NONE) {
        State = state;
        return;
    }
    switch (State) {
    case FIELD_NAME:
        State = FIELD_OPCODE;
        break;
    case FIELD_OPCODE:
        State = FIELD_OPERAND;
        if (OpcodeTable::getReference()->hasNoOperand(trim(OpCode))) {
            State = FIELD_REMARK;
        }
        break;
    case FIELD_OPERAND:
        // Inner blanks of an EXEC CICS command stay in its operand.
        if (opCodeBeginsExec() && beginsWith(trimmedView(Operand), "CICS")) {
            break;
        }
        State = FIELD_REMARK;
        break;
    default:
        break;
    }
}

bool LineHandler::isQuoteForLiteral(int column) const
{
    if (column == 1) {
        return true;
    }
    if (BracketCount <= 0) {
        const std::string_view op = trimmedView(OpCode);
        if (op == "DC" || op == "DS") {
            return true;
        }
    }
    const char before = Line[column - 2];
    if (std::strchr("DONSKILT", before) != nullptr && before != '\0' && !InQuote && !IsVariable) {
        // An attribute letter stands alone: L'X, but not =D'1' or XL'..'.
        const char letterBefore = column >= 3 ? Line[column - 3] : ' ';
        if (!isSymbolChar(letterBefore) && letterBefore != '=') {
            return false;
        }
    }
    return true;
}

void LineHandler::analyzeLine(int start)
{
    for (int column = start; column <= 71; ++column) {
        if (State == FIELD_COMMENT_MACRO || State == FIELD_COMMENT_OPEN) {
            continue;
        }
        if (State == FIELD_REMARK) {
            break;
        }
        char c = Line[column - 1];
        switch (c) {
        case ' ':
            if (BracketCount <= 0 && !InQuote && column != 1 && Line[column - 2] != ' ') {
                transitState(FIELD_NONE);
            }
            IsVariable = false;
            break;
        case '&':
            IsVariable = true;
            break;
        case '\t':
            if (!InQuote) {
                noteTabInField(column);
            }
            break;
        case '\'':
            flushRun();
            if (isQuoteForLiteral(column)) {
                InQuote = !InQuote;
            }
            IsVariable = false;
            break;
        case '(':
            if (!InQuote) {
                ++BracketCount;
            }
            break;
        case ')':
            if (!InQuote) {
                --BracketCount;
            }
            break;
        case '*':
        case '+':
        case '-':
        case '/':
            if (BracketCount <= 0 && !InQuote) {
                IsVariable = false;
            }
            break;
        default:
            break;
        }
        if (!InQuote && c >= 'a' && c <= 'z') {
            c = static_cast<char>(c - 'a' + 'A');
            Line[column - 1] = c;
        }
        if (State == FIELD_NAME || State == FIELD_OPCODE || State == FIELD_OPERAND) {
            if (RunEnd == 0) {
                RunBegin = column;
            }
            RunEnd = column;
        }
        if (State == FIELD_OPERAND) {
            ++OperandCount;
            LastOperandChar = c;
            HasLastOperandChar = true;
        }
    }
    flushRun();
}

void LineHandler::flushRun()
{
    if (RunEnd == 0) {
        return;
    }
    std::string* field = State == FIELD_NAME ? &Name : State == FIELD_OPCODE ? &OpCode : &Operand;
    field->append(Line + RunBegin - 1, static_cast<std::size_t>(RunEnd - RunBegin + 1));
    RunEnd = 0;
}

std::string LineHandler::getName() const
{
    return trim(Name);
}

std::string LineHandler::getOpCode() const
{
    return trim(OpCode);
}

std::string LineHandler::getOperand() const
{
    return std::string(trimmedView(std::string_view(Operand).substr(0, static_cast<size_t>(OperandCount))));
}

std::string LineHandler::getOrgLine() const
{
    size_t length = Name.size() + OpCode.size() + static_cast<size_t>(OperandCount);
    if (length > static_cast<size_t>(CardWidth)) {
        length = CardWidth;
    }
    return std::string(Line, length);
}

void LineHandler::handleOpSyn(const std::string& name, const std::string& operand)
{
    OpcodeTable* table = OpcodeTable::getReference();
    if (operand.empty()) {
        table->removeOpCode(name);
        table->removeOpSyn(name);
        return;
    }
    const OpCodeType type = table->lookupOpCode(operand);
    if (type > OPCODE_TYPE_MODEL) {
        table->addOpCode(name, type);
        // A word made a synonym of its own synonym keeps its meaning: no cycle.
        if (table->lookupOpSyn(operand) != name) {
            table->addOpSyn(name, operand);
        }
    }
}

Statement* LineHandler::segmentStatement()
{
    if (IsSkipCard) {
        return nullptr;
    }
    if (State == FIELD_COMMENT_MACRO || State == FIELD_COMMENT_OPEN) {
        return new CommentStatement(getOrgLine());
    }
    std::string name = getName();
    OpcodeTable* table = OpcodeTable::getReference();
    std::string opCode = table->lookupOpSyn(getOpCode());
    std::string operand = getOperand();
    if (opCode == "LOCTR") {
        operand.clear();
    }
    const OpCodeType type = table->lookupOpCode(opCode);
    if (type == OPCODE_TYPE_NONE || type == OPCODE_TYPE_MODEL) {
        return new InstStatement(INST_STMT_TYPE_MODEL, std::move(name), std::move(opCode), std::move(operand),
                                 getOrgLine());
    }
    if (type == OPCODE_TYPE_OPSYN) {
        handleOpSyn(name, operand);
    }
    return new InstStatement(INST_STMT_TYPE_PROC, std::move(name), std::move(opCode), std::move(operand),
                             getOrgLine());
}

} // namespace tavix::preprocessor
