// The statement parsing driver.
#include "preprocessor/Parser/TavixPreFactory.h"

#include <fstream>
#include <iostream>
#include <sstream>
#include <sys/stat.h>

#include "preprocessor/AST/CommentInstruction.h"
#include "preprocessor/AST/MacroInstruction.h"
#include "preprocessor/AST/ModelInstruction.h"
#include "preprocessor/AST/Node.h"
#include "preprocessor/LineHandler/LineHandler.h"
#include "preprocessor/ExecHandler/ExecHandler.h"
#include "preprocessor/Resource/ErrorInformationPool.h"
#include "preprocessor/Resource/ExecInformationPool.h"

#include "preprocessor/Parser/TavixPreParser.hh"
#include "preprocessor/Parser/TavixPreScanner.h"

namespace tavix::preprocessor {

namespace {

bool isMacroHeader(const Instruction* inst)
{
    return inst != nullptr && inst->getType() == INST_TYPE_MACRO &&
           static_cast<const MacroInstruction*>(inst)->getType() == MACRO_TYPE_HEAD;
}

std::string inputPlace(const std::string& fileName, unsigned line)
{
    return (fileName.empty() ? std::string("<input>") : fileName) + ":" + std::to_string(line);
}

// A read fault of the input: message naming the file and line, error record.
void reportReadFault(const std::string& fileName, unsigned line, const std::string& what, unsigned column = 1)
{
    std::cerr << "[INPUT]-E- : " << inputPlace(fileName, line) << " : " << what << std::endl;
    ErrorInformationPool::GetInstance()->AddErrorInformation(
        ErrorInformation("[INPUT]-E- : " + what, -1, fileName, line, column, line, column));
}

// The invisible bytes of the statement just read: warnings, and the error that ended the input.
void reportCardNotes(const LineHandler& reader, const std::string& fileName, unsigned position)
{
    for (const LineHandler::CardNote& note : reader.getCardNotes()) {
        const unsigned line = position + static_cast<unsigned>(note.card) - 1;
        const auto column = static_cast<unsigned>(note.column);
        const std::string what = "column " + std::to_string(column) + ": " + note.text;
        if (note.isError) {
            reportReadFault(fileName, line, what, column);
        } else {
            std::cerr << "[INPUT]-W- : " << inputPlace(fileName, line) << " : " << what << std::endl;
        }
    }
}

} // namespace

struct TavixPreFactory::StatementParser {
    explicit StatementParser(TavixPreFactory& factory) : scanner(&stream, nullptr), parser(factory) {}
    std::istringstream stream;
    TavixPreScanner scanner;
    TavixPreParser parser;
};

TavixPreFactory::TavixPreFactory() = default;

TavixPreFactory::TavixPreFactory(const std::string& fileName)
    : InputFileName(fileName)
{
    InputStream = new std::ifstream(fileName);
    OwnsStream = true;
}

TavixPreFactory::TavixPreFactory(const std::string& name, std::istream* stream)
    : InputFileName(name), InputStream(stream)
{
}

TavixPreFactory::~TavixPreFactory()
{
    closeFile();
    delete Instructions;
}

int TavixPreFactory::openFile(const std::string& name)
{
    closeFile();
    InputFileName = name;
    // A directory opens as a stream on this system but cannot be read.
    struct stat info {};
    if (::stat(name.c_str(), &info) != 0 || S_ISDIR(info.st_mode)) {
        return -1;
    }
    auto* file = new std::ifstream(name);
    if (!file->is_open()) {
        delete file;
        return -1;
    }
    InputStream = file;
    OwnsStream = true;
    return 0;
}

void TavixPreFactory::closeFile()
{
    if (OwnsStream) {
        delete InputStream;
        InputStream = nullptr;
        OwnsStream = false;
    }
}

int TavixPreFactory::parseStatement()
{
    // Statement by statement: the records of a large source are never all held at once.
    LineHandler reader;
    unsigned position = 1;
    bool prototypeNext = false;
    ReadFailed = false;
    while (true) {
        Statement* read = nullptr;
        if (readNextStatement(reader, InputStream, position, read) < 0) {
            break;
        }
        if (read == nullptr) {
            continue;
        }
        const std::unique_ptr<Statement> statement(read);
        // The instructions keep copies of the fields: the record can go.
        const int rc = parseOneStatement(statement.get(), prototypeNext);
        if (rc != 0) {
            return rc;
        }
    }
    return ReadFailed ? -1 : 0;
}

int TavixPreFactory::readNextStatement(LineHandler& reader, std::istream* in, unsigned& position,
                                       Statement*& statement)
{
    statement = nullptr;
    reader.initialize();
    const int rc = reader.readStatement(in);
    reportCardNotes(reader, InputFileName, position);
    if (rc == LineHandler::READ_BAD_BYTE) {
        ReadFailed = true;
    } else if (rc == LineHandler::READ_TOO_LONG) {
        reportReadFault(InputFileName, position + static_cast<unsigned>(reader.getLineCount()) - 1,
                        "line of " + std::to_string(LineHandler::MaxLineLength + 1) + " characters or more");
        ReadFailed = true;
    } else if (rc == LineHandler::READ_UNFINISHED) {
        reportReadFault(InputFileName, position, "statement not finished at end of input (continuation expected)");
        ReadFailed = true;
    } else if (rc == LineHandler::READ_BAD) {
        reportReadFault(InputFileName, position + static_cast<unsigned>(reader.getLineCount()) - 1, "read error");
        ReadFailed = true;
    }
    if (rc < 0) {
        return rc;
    }
    statement = reader.segmentStatement();
    if (statement != nullptr) {
        statement->setLinePosition(static_cast<int>(position));
    }
    position += static_cast<unsigned>(reader.getLineCount());
    return rc;
}

TavixPreFactory::StatementList TavixPreFactory::loadStatement(std::istream* in)
{
    StatementList statements;
    LineHandler reader;
    unsigned position = 1;
    ReadFailed = false;
    Statement* statement = nullptr;
    while (readNextStatement(reader, in, position, statement) >= 0) {
        if (statement != nullptr) {
            statements.push_back(statement);
        }
    }
    return statements;
}

int TavixPreFactory::parseStatementList(const StatementList& statements)
{
    bool prototypeNext = false;
    for (Statement* statement : statements) {
        const int rc = parseOneStatement(statement, prototypeNext);
        if (rc != 0) {
            return rc;
        }
    }
    return 0;
}

int TavixPreFactory::parseOneStatement(Statement* statement, bool& prototypeNext)
{
    if (statement->getType() == STMT_TYPE_COMMENT) {
        return 0;
    }
    auto* inst = static_cast<InstStatement*>(statement);
    const bool prototype = prototypeNext;
    if (prototypeNext) {
        inst->setInstStatementType(INST_STMT_TYPE_PROC);
        prototypeNext = false;
    }
    if (inst->getType() == INST_STMT_TYPE_PROC) {
        const bool previousMode = PrototypeMode;
        PrototypeMode = prototype;
        const int rc = parseStatement(inst);
        PrototypeMode = previousMode;
        if (rc != 0) {
            return rc;
        }
    } else {
        const auto line = static_cast<uint32_t>(inst->getLinePosition());
        Node location(InputFileName, line, 1, line, 71);
        ExecHandler* exec = ExecHandler::getInstance();
        exec->setDebug(debug);
        const std::vector<ExecStatement> replacement =
            exec->interpret(inst->getName(), inst->getOpCode(), inst->getOperand(), InputFileName, line);
        if (!replacement.empty()) {
            for (const ExecStatement& generated : replacement) {
                if (!generated.getName().empty() && generated.getName()[0] == '*') {
                    addInstruction(new CommentInstruction(&location, generated.getName(), generated.getOpcode(),
                                                          generated.getOperand()));
                } else {
                    addInstruction(new ModelInstruction(&location, generated.getName(), generated.getOpcode(),
                                                        generated.getOperand(), MODEL_TYPE_TRANSLATED));
                }
            }
        } else if (ExecInformationPool::GetInstance()->isUsing() && inst->getOpCode().compare(0, 4, "EXEC") == 0) {
            const std::string& operand = inst->getOperand();
            ExecInformation::TYPE kind = ExecInformation::ETC;
            std::string content = operand;
            if (operand.compare(0, 4, "SQL ") == 0) {
                kind = ExecInformation::SQL;
                content = operand.substr(4);
            } else if (operand.compare(0, 5, "CICS ") == 0) {
                kind = ExecInformation::CICS;
                content = operand.substr(5);
            }
            ExecInformationPool::GetInstance()->AddExecInformation(
                ExecInformation(kind, content, 0, "", line, 0, line, 0));
        } else {
            addInstruction(new ModelInstruction(&location, inst->getName(), inst->getOpCode(), inst->getOperand(),
                                                MODEL_TYPE_NORMAL));
        }
    }
    if (isMacroHeader(CurrentInst)) {
        prototypeNext = true;
    }
    return 0;
}

int TavixPreFactory::parseStatement(InstStatement* statement)
{
    CurrentLineCount = static_cast<unsigned>(statement->getLinePosition());
    return parseStatement(statement->getName() + " " + statement->getOpCode() + " " + statement->getOperand());
}

int TavixPreFactory::parseStatement(const std::string& text)
{
    CurrentStr = text;
    if (!Reusable) {
        Reusable = std::make_unique<StatementParser>(*this);
    }
    StatementParser& state = *Reusable;
    state.stream.clear();
    state.stream.str(text);
    state.scanner.restart(&state.stream);
    state.scanner.set_debug(trace_scanning ? 1 : 0);
    state.scanner.setPrototype(PrototypeMode);
    state.parser.set_debug_level(trace_parsing ? 1 : 0);
    Lexer = &state.scanner;
    const int rc = state.parser.parse();
    Lexer = nullptr;
    return rc;
}

Instruction* TavixPreFactory::takeBuiltInstruction()
{
    if (Instructions == nullptr || Instructions->empty()) {
        return nullptr;
    }
    Instruction* built = Instructions->back();
    Instructions->clear();
    return built;
}

void TavixPreFactory::addInstruction(Instruction* inst)
{
    if (Instructions == nullptr) {
        Instructions = new InstructionList();
    }
    Instructions->push_back(inst);
    CurrentInst = inst;
}

} // namespace tavix::preprocessor
