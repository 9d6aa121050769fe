// EXEC statement switch and dispatch.
#include "preprocessor/ExecHandler/ExecHandler.h"

#include "preprocessor/ExecHandler/ExecCicsHandler.h"
#include "preprocessor/ExecHandler/ExecSqlHandler.h"

namespace tavix::preprocessor {

// Sends a statement whose opcode starts with EXEC to the CICS or SQL handler, chosen by the first
// characters of its operand, and other statements to the END check. While the static switch
// enabled is off, interpret returns at once and even a DFHEIEND statement leaves no trace. The
// flag DFHEIEND links the two paths: interpret clears it on seeing that name in an opcode, and
// interpretAsmStmt clears it when it makes the closing calls, so they are made at most once.
bool ExecHandler::enabled = false;

ExecHandler::ExecHandler()
    : cicsHandler(std::make_unique<ExecCicsHandler>()), sqlHandler(std::make_unique<ExecSqlHandler>())
{
}

ExecHandler* ExecHandler::getInstance()
{
    static ExecHandler* handler = new ExecHandler();
    return handler;
}

void ExecHandler::setDebug(bool on)
{
    debug = on;
    cicsHandler->setDebug(on);
}

std::vector<ExecStatement> ExecHandler::interpret(const std::string& name, const std::string& opcode,
                                                  const std::string& operand, const std::string& fileName,
                                                  unsigned line)
{
    if (!enabled) {
        return {};
    }
    if (DFHEIEND && opcode.find("DFHEIEND") != std::string::npos) {
        DFHEIEND = false;
    }
    if (opcode.compare(0, 4, "EXEC") == 0) {
        return interpretExecStmt(name, opcode, operand, fileName, line);
    }
    return interpretAsmStmt(name, opcode, operand);
}

std::vector<ExecStatement> ExecHandler::interpretExecStmt(const std::string& name, const std::string& opcode,
                                                          const std::string& operand, const std::string& fileName,
                                                          unsigned line)
{
    // A prefix test at position 0: an operand with leading blanks matches neither handler and the
    // statement is kept.
    if (operand.compare(0, 4, "CICS") == 0) {
        return cicsHandler->interpret(name, opcode, operand, fileName, line);
    }
    if (operand.compare(0, 3, "SQL") == 0) {
        return sqlHandler->interpret(name, opcode, operand);
    }
    return {};
}

std::vector<ExecStatement> ExecHandler::interpretAsmStmt(const std::string& name, const std::string& opcode,
                                                         const std::string& operand)
{
    if (!DFHEIEND || opcode != "END") {
        return {};
    }
    DFHEIEND = false;
    // The list replaces the statement, so END itself must come last, with its own name and
    // operand.
    return {{"", "DFHEIRET", ""}, {"", "DFHEISTG", ""}, {"", "DFHEIEND", ""}, {name, opcode, operand}};
}

} // namespace tavix::preprocessor
