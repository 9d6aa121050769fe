// EXEC CICS translation: translator record to parameter list and call.
#include "preprocessor/ExecHandler/ExecCicsHandler.h"

#include <cstdio>
#include <cstring>
#include <iostream>

#include "preprocessor/ExecHandler/CicsRefusal.h"
#include "preprocessor/ExecHandler/ExecCicsParam.h"
#include "preprocessor/ExecHandler/QuarnLibrary.h"
#include "preprocessor/ExecHandler/QuarnRecord.h"
#include "preprocessor/Resource/ErrorInformationPool.h"

namespace tavix::preprocessor {

namespace {

constexpr int16_t handleFunction = 0x0204; // HANDLE: quoted labels are label symbols
constexpr std::size_t maxQuotedName = 8;

bool isKind(int kind, quarn_argvaltype_t low, quarn_argvaltype_t high)
{
    return kind >= low && kind <= high;
}

// Kinds whose quoted argument is a name of at most 8 characters (a CL8
// constant); any other quoted argument is data and keeps its full length.
bool isNameKind(int kind)
{
    switch (kind) {
    case QUARN_ARGVALTYPE_DV_ALPHANUMERIC:
    case QUARN_ARGVALTYPE_DV_CHAR:
    case QUARN_ARGVALTYPE_NAME:
    case QUARN_ARGVALTYPE_LABEL:
    case QUARN_ARGVALTYPE_NAME_CHAR:
    case QUARN_ARGVALTYPE_NAME_VOID:
        return true;
    default:
        return false;
    }
}

bool beginsAndEndsWithQuote(const std::string& text)
{
    return text.size() >= 2 && text.front() == '\'' && text.back() == '\'';
}

// Characters a quoted text stands for: '' and && count as one.
std::size_t quotedLength(const std::string& quoted)
{
    // The loop leaves out the outer quotes. The bound i + 2 keeps the closing quote from being
    // taken as the second half of a pair: 'A''B' counts A, one quote and B, which is 3.
    std::size_t count = 0;
    for (std::size_t i = 1; i + 1 < quoted.size(); ++i) {
        if ((quoted[i] == '\'' || quoted[i] == '&') && i + 2 < quoted.size() && quoted[i + 1] == quoted[i]) {
            ++i;
        }
        ++count;
    }
    return count;
}

// An argument error: message and a record that fails the run.
void reportArgument(const std::string& message)
{
    std::cerr << message << std::endl;
    ErrorInformationPool::GetInstance()->AddErrorInformation(ErrorInformation(message, -1, "", 0, 0, 0, 0));
}

} // namespace

ExecCicsHandler::ExecCicsHandler() : record(std::make_unique<quarn_result_t>()) {}
ExecCicsHandler::~ExecCicsHandler() = default;

// Numbers are handed out in call order, so reordering the calls changes the generated labels.
std::string ExecCicsHandler::getUniqLabel()
{
    return "TVXCICS#" + std::to_string(uniq++);
}

// Accepts 0 to 9 and 10 to 15 without leading zeros; 05 and 16 are taken as ordinary symbols.
bool ExecCicsHandler::isRegister(const std::string& text)
{
    if (text.size() == 1) {
        return text[0] >= '0' && text[0] <= '9';
    }
    return text.size() == 2 && text[0] == '1' && text[1] >= '0' && text[1] <= '5';
}

// The statements must come out in this order, because the generated code branches over the
// parameter list and literals to the call. A result of -2 gives no statements at all; other
// negative results keep the source as a comment.
std::vector<ExecStatement> ExecCicsHandler::interpret(const std::string& name, const std::string& opcode,
                                                      const std::string& operand, const std::string& fileName,
                                                      unsigned line)
{
    this->fileName = fileName;
    this->line = line;
    initialize(name, opcode, operand);
    const int analysis = analyseCicsStatement();
    if (analysis == -2) {
        return {};
    }
    if (analysis < 0) {
        // Refused and reported: kept as a comment (its name still defined), never as EXEC.
        buildHeadStatement();
        return resultVec;
    }
    buildHeadStatement();
    buildParamStatement();
    buildLiteralStatement();
    buildCallStatement();
    return resultVec;
}

void ExecCicsHandler::initialize(const std::string& name, const std::string& opcode, const std::string& operand)
{
    resultVec.clear();
    paramVec.clear();
    this->name = name;
    this->opcode = opcode;
    this->operand = operand;
    // Drawn before any parameter label, and needed later both by the branch and by its target.
    callLabel = getUniqLabel();
}

int ExecCicsHandler::analyseCicsStatement()
{
    const std::string text = opcode + " " + operand + ";";
    // Cleared: the translator may fill only what it uses.
    std::memset(record.get(), 0, sizeof(quarn_result_t));
    const int rc = callQuarnLibrary(text.c_str(), record.get(), 4, 0, 0);
    // Has to be tested before the general case, which would report it as a refused statement.
    if (rc == -1) {
        return -2;
    }
    if (rc != 0) {
        std::cout << "TAVIXPP: INVALID SYNTAX FOUND IN CICS STATEMENT. IGNORING.\n"
                  << "cics_stmt : " << text << std::endl;
        reportRefusal(cicsRefusalText(rc, *record));
        return -1;
    }
    // The record is checked before the steps below rely on its argument count and names.
    const std::string fault = quarnRecordFault(*record);
    if (!fault.empty()) {
        reportAtStatement("CICS TRANSLATOR ERROR: " + fault + ": " + text);
        return -3;
    }
    // Must run before buildParam, which decides by the names and kinds changed here.
    adjustArguments(*record);
    if (debug) {
        dumpQuarnRecord(std::cout, text, *record);
    }
    for (int i = 0; i < record->argnum; ++i) {
        buildParam(i, record->args[i]);
    }
    // Comes last because it describes the parameters collected so far.
    buildHeader(*record);
    return 0;
}

void ExecCicsHandler::adjustArguments(quarn_result_t& record) const
{
    for (int i = 0; i < record.argnum; ++i) {
        quarn_argval_t& arg = record.args[i];
        const std::string text = arg.name;
        // SIZE(ABC) has 9 characters, so the 3 from position 5 are kept and the name becomes
        // L'ABC. The length test excludes an empty SIZE().
        if (text.size() > 6 && text.compare(0, 5, "SIZE(") == 0 && text.back() == ')') {
            // Shorter than the original: it fits the name field.
            std::snprintf(arg.name, sizeof arg.name, "L'%s", text.substr(5, text.size() - 6).c_str());
        }
        const std::string label = arg.name;
        if (record.fn == handleFunction && arg.argvaltype == QUARN_ARGVALTYPE_LABEL && label.size() >= 2 &&
            label[0] == '\'') {
            // 'ERR1' becomes ERR1 with an address kind, so buildParam makes a symbol of it and not
            // a character constant.
            arg.argvaltype = QUARN_ARGVALTYPE_DA_VOID;
            std::snprintf(arg.name, sizeof arg.name, "%s", label.substr(1, label.size() - 2).c_str());
        }
    }
}

void ExecCicsHandler::buildParam(int index, const quarn_argval_t& arg)
{
    const std::string text = arg.name;
    // An empty name counts as no argument whatever its kind says. The index still advances in the
    // caller, so later arguments keep their own positions.
    const int kind = text.empty() ? QUARN_ARGVALTYPE_NOTHING : static_cast<int>(arg.argvaltype);
    const std::size_t before = paramVec.size();
    if (kind == QUARN_ARGVALTYPE_NOTHING) {
        return;
    }
    if (isKind(kind, QUARN_ARGVALTYPE_DV_INT16, QUARN_ARGVALTYPE_DV_INT32)) {
        // A value to be moved becomes a constant: 100 as INT16 gives type A, length L2 and value
        // (100). Otherwise the text is a symbol whose address is passed, even if it looks like a
        // register number.
        if (arg.move == 1) {
            addLiteral("A", kind == QUARN_ARGVALTYPE_DV_INT16 ? "L2" : "L4", "(" + text + ")");
        } else {
            addSymbol(text, true);
        }
    } else if (kind <= QUARN_ARGVALTYPE_DV_VOID ? beginsAndEndsWithQuote(text) : text[0] == '\'') {
        // 'PGM1' of a name kind becomes CL8'PGM1', which the assembler pads with blanks. Data of
        // other kinds gets no length, so the constant is as long as its text.
        if (!isNameKind(kind)) {
            addLiteral("C", "", text);
        } else if (quotedLength(text) > maxQuotedName) {
            reportAtStatement("CICS ARGUMENT " + text + " IS LONGER THAN 8 CHARACTERS");
        } else {
            addLiteral("C", "L8", text);
        }
    } else if (kind <= QUARN_ARGVALTYPE_DV_VOID && text.size() > 2 && text[1] == '\'' && text.back() == '\'') {
        // For X'0F' the type letter is split off and '0F' remains as the value.
        if (text[0] == 'X') {
            addLiteral("X", "", text.substr(1));
        } else {
            reportArgument("not supported data type");
        }
    } else {
        // A register number is passed without an address, so no LA is generated for it.
        addSymbol(text, !isRegister(text));
    }
    // Some branches add nothing; without this test the index and kind would land on the previous
    // argument's parameter.
    if (paramVec.size() > before) {
        paramVec.back()->setIndex(static_cast<uint8_t>(index));
        paramVec.back()->setType(static_cast<uint8_t>(kind));
    }
}

void ExecCicsHandler::addLiteral(const std::string& type, const std::string& length, const std::string& value)
{
    // Both labels are drawn in separate statements because the order in which call arguments are
    // evaluated is not fixed.
    std::string plistLabel = getUniqLabel();
    std::string literalLabel = getUniqLabel();
    paramVec.push_back(std::make_unique<Literal>(std::move(plistLabel), std::move(literalLabel), type, length, value));
}

void ExecCicsHandler::addSymbol(const std::string& value, bool address)
{
    paramVec.push_back(std::make_unique<Symbol>(getUniqLabel(), value, address));
}

void ExecCicsHandler::buildHeader(const quarn_result_t& record)
{
    // 4 + 4 + 16 + 16 hex digits make 40 characters, or the 20 bytes of L20, plus the terminator.
    // The cast to uint16_t keeps a negative code at four digits: -1 prints as FFFF.
    char digits[41];
    std::snprintf(digits, sizeof digits, "%04X%04X%016llX%016llX", static_cast<unsigned>(static_cast<uint16_t>(record.fn)),
                  static_cast<unsigned>(static_cast<uint16_t>(record.fn_sup)),
                  static_cast<unsigned long long>(record.optargflag), static_cast<unsigned long long>(record.optflag));
    // Taken before the header literal is added, so the loop covers the arguments only and not the
    // entries it appends itself.
    const std::size_t arguments = paramVec.size();
    addLiteral("X", "L20", std::string("'") + digits + "'");
    for (std::size_t i = 0; i < arguments; ++i) {
        char kind[3];
        std::snprintf(kind, sizeof kind, "%02X", static_cast<unsigned>(paramVec[i]->getType()));
        const std::string index = std::to_string(paramVec[i]->getIndex());
        // Empty labels keep these two out of the parameter list. They are emitted only as literals
        // right behind the header, one byte for the index and one for the kind of each argument.
        paramVec.push_back(std::make_unique<Literal>("", "", "A", "L1", "(" + index + ")"));
        paramVec.push_back(std::make_unique<Literal>("", "", "X", "L1", std::string("'") + kind + "'"));
    }
}

void ExecCicsHandler::buildHeadStatement()
{
    // The asterisk in the first column turns the source statement into an assembler comment.
    resultVec.emplace_back("*" + name, opcode, operand);
    // Every name is kept as a label; a sequence symbol is not one.
    if (!name.empty() && name[0] != '.') {
        resultVec.emplace_back(name, "EQU", "*");
    }
}

void ExecCicsHandler::buildParamStatement()
{
    std::vector<ExecStatement> entries;
    std::string endLabel;
    // The header is the last parameter with a list label, so endLabel ends up naming its entry.
    for (const auto& param : paramVec) {
        if (!param->getPlistLabel().empty()) {
            entries.push_back(param->toPlistStatement());
            endLabel = param->getPlistLabel();
        }
    }
    for (const auto& param : paramVec) {
        if (param->isAddress()) {
            // Addresses are stored at run time, each through register 1, which is free until the
            // BAL loads it.
            resultVec.emplace_back("", "LA", "1," + param->getValue());
            resultVec.emplace_back("", "ST", "1," + param->getPlistLabel());
        }
    }
    // Sets the high-order bit of the last entry, the usual mark for the end of a variable
    // parameter list.
    resultVec.emplace_back("", "OI", endLabel + ",X'80'");
    // BAL leaves the address behind itself in register 1, so the entries must follow directly:
    // register 1 then points at the list when the call is made.
    resultVec.emplace_back("", "BAL", "1," + callLabel);
    resultVec.insert(resultVec.end(), entries.begin(), entries.end());
}

void ExecCicsHandler::buildLiteralStatement()
{
    for (const auto& param : paramVec) {
        // Symbols need no storage of their own and are skipped; literals are emitted in the order
        // of paramVec, which keeps the header and its pairs together.
        if (const auto* literal = dynamic_cast<const Literal*>(param.get())) {
            resultVec.push_back(literal->toLiteralStatement());
        }
    }
}

void ExecCicsHandler::buildCallStatement()
{
    // Literals may end on an odd address, and instructions must begin on a halfword.
    resultVec.emplace_back("", "DS", "0H");
    resultVec.emplace_back(callLabel, "L", "15,=V(TAVIX_EXEC_CICS)");
    // Register 14 receives the return address, so execution continues with the statement after the
    // call.
    resultVec.emplace_back("", "BALR", "14,15");
}

std::string ExecCicsHandler::place() const
{
    return (fileName.empty() ? std::string("<input>") : fileName) + ":" + std::to_string(line);
}

void ExecCicsHandler::recordError(const std::string& message) const
{
    // Covers the statement's line from position 1 to 71.
    ErrorInformationPool::GetInstance()->AddErrorInformation(ErrorInformation(message, -1, fileName, line, 1, line, 71));
}

void ExecCicsHandler::reportAtStatement(const std::string& message) const
{
    std::cerr << "TAVIXPP: " << place() << " : " << message << std::endl;
    recordError(message);
}

void ExecCicsHandler::reportRefusal(const std::string& message) const
{
    std::cerr << "TAVIXPP: " << place() << ": " << message << std::endl;
    recordError(message);
}

} // namespace tavix::preprocessor
