#pragma once
// TavixPreFactory: the parse service of the preprocessor. It reads whole
// inputs (source file, library member, built-in copybook text) statement by
// statement into an instruction list, and parses single statement texts.
// Model statements stay unparsed; conditional-assembly and macro statements
// are parsed one at a time by the driver's one scanner and parser.
#include <istream>
#include <list>
#include <memory>
#include <string>
#include <vector>

#include "preprocessor/AST/Instruction.h"
#include "preprocessor/LineHandler/Statement.h"

namespace tavix::preprocessor {

class LineHandler;
class TavixPreScanner;

class TavixPreFactory {
public:
    using StatementList = std::list<Statement*>;

    // No input; flags off, line 0, no list, no current instruction.
    TavixPreFactory();
    // Reads the named file (a file that cannot be opened yields no statements).
    explicit TavixPreFactory(const std::string& fileName);
    // Reads the caller's stream; the name is used in locations.
    TavixPreFactory(const std::string& name, std::istream* stream);
    ~TavixPreFactory();
    TavixPreFactory(const TavixPreFactory&) = delete;
    TavixPreFactory& operator=(const TavixPreFactory&) = delete;

    // 0, or -1 when the file cannot be opened.
    int openFile(const std::string& name);
    void closeFile();

    void setDebug(bool on) { debug = on; }
    // File and line that messages about the next statement texts name.
    void setLocation(const std::string& fileName, unsigned line)
    {
        InputFileName = fileName;
        CurrentLineCount = line;
    }
    void setTraceScanning(bool on) { trace_scanning = on; }
    void setTraceParsing(bool on) { trace_parsing = on; }
    // While on, a statement text is parsed as a macro prototype although its
    // operation word is a known macro name (the statement after MACRO).
    void setPrototypeMode(bool on) { PrototypeMode = on; }
    bool isPrototypeMode() const { return PrototypeMode; }

    // Reads and parses the whole input: 0, the parser's result of the first
    // failed statement, or -1 when the input could not be read to its end
    // (a line too long, a statement left unfinished, a stream failure).
    int parseStatement();
    // Reads all statements. A read fault is reported (message naming the
    // file and line, error record) and sets the read-failed flag.
    StatementList loadStatement(std::istream* in);
    // Turns the records into instructions: 0, or the first non-zero parse result.
    int parseStatementList(const StatementList& statements);
    // Parses one conditional-assembly or macro statement.
    int parseStatement(InstStatement* statement);
    // Parses one statement text: 0 on success.
    int parseStatement(const std::string& text);

    // Called by the grammar for every instruction it builds.
    void addInstruction(Instruction* inst);

    const std::string& getCurrentStr() const { return CurrentStr; }
    const std::string& getFileName() const { return InputFileName; }
    unsigned getLineCount() const { return CurrentLineCount; }
    // nullptr when no instruction was added. The list lives as long as the
    // driver; the instructions in it live until the process ends.
    InstructionList* getInstructionList() const { return Instructions; }
    Instruction* getCurrentInst() const { return CurrentInst; }
    // For a driver that parses one text after another: the last instruction
    // built since the previous call (nullptr when none), the list emptied.
    Instruction* takeBuiltInstruction();
    // True when the last loadStatement stopped at a read fault.
    bool hasReadFailed() const { return ReadFailed; }

    bool trace_scanning = false;
    bool trace_parsing = false;
    bool debug = false;

    // Scanner of the statement being parsed; the parser reads its tokens.
    TavixPreScanner* Lexer = nullptr;

private:
    // Reads the next statement record (nullptr for a card that makes none)
    // and moves `position` past its lines: the reader's result; below 0 at
    // the end of the input or at a read fault (reported, read-failed flag set).
    int readNextStatement(LineHandler& reader, std::istream* in, unsigned& position, Statement*& statement);
    // Turns one record into instructions; `prototypeNext` carries a MACRO
    // header over to its prototype statement.
    int parseOneStatement(Statement* statement, bool& prototypeNext);

    struct StatementParser;
    // Made at the first statement text and kept: a scanner's buffer and a
    // parser's stack are costly to set up for every statement.
    std::unique_ptr<StatementParser> Reusable;

    std::string InputFileName;
    std::istream* InputStream = nullptr;
    bool OwnsStream = false;
    std::string CurrentStr;
    unsigned CurrentLineCount = 0;
    InstructionList* Instructions = nullptr;
    Instruction* CurrentInst = nullptr;
    bool ReadFailed = false;
    bool PrototypeMode = false;
};

} // namespace tavix::preprocessor
