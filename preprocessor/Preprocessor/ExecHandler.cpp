// EXEC statement switch; the CICS translator library is not available.
#include "preprocessor/Preprocessor/ExecHandler.h"

#include <cstdlib>
#include <iostream>

#include "error/TavixErrorHandler.h"
#include "preprocessor/Resource/ErrorInformationPool.h"

namespace tavix::preprocessor {

bool ExecHandler::enabled = false;

ExecHandler* ExecHandler::getInstance()
{
    static ExecHandler* handler = new ExecHandler();
    return handler;
}

std::string ExecHandler::translatorPath()
{
    const char* home = std::getenv("STONEGATE_HOME");
    std::string path = home != nullptr ? home : "";
    // The empty test must come first, because back() is undefined on an empty string. Both
    // "/opt/x" and "/opt/x/" lead to "/opt/x/lib/libquarn.so".
    if (path.empty() || path.back() != '/') {
        path += "/";
    }
    return path + "lib/libquarn.so";
}

std::vector<ExecStatement> ExecHandler::interpret(const std::string& name, const std::string& opcode,
                                                  const std::string& operand, const std::string& fileName,
                                                  unsigned line)
{
    // While the switch is off the statement is not looked at, so the pending DFHEIEND flag keeps
    // its value too.
    if (!enabled) {
        return {};
    }
    if (opcode.find("DFHEIEND") != std::string::npos) {
        DFHEIEND = false;
    }
    // compare accepts a text shorter than four characters, even an empty one, and finds it
    // unequal; such operations go on to the END check.
    if (opcode.compare(0, 4, "EXEC") != 0) {
        return interpretAsmStmt(name, opcode, operand);
    }
    if (operand.compare(0, 4, "CICS") == 0) {
        const std::string path = translatorPath();
        TavixErrorHandler::getErrorHandler()->printError(PREPROCESSOR_CICS_NOT_FOUND, path, 0);
        ErrorInformationPool::GetInstance()->AddErrorInformation(
            ErrorInformation("CICS LIBRARY NOT FOUND IN FOLOWING PATH. " + path, -1, fileName, line, 1, line, 71));
    } else if (operand.compare(0, 3, "SQL") == 0) {
        std::cerr << "TAVIXPP: EXEC SQL not supported" << std::endl;
        ErrorInformationPool::GetInstance()->AddErrorInformation(
            ErrorInformation("TAVIXPP: EXEC SQL not supported", -1, "", 0, 0, 0, 0));
    }
    // An empty list tells the caller to keep the statement. An EXEC with an operand of another
    // kind also ends here, without a message.
    return {};
}

std::vector<ExecStatement> ExecHandler::interpretAsmStmt(const std::string& name, const std::string& opcode,
                                                         const std::string& operand)
{
    if (!DFHEIEND || opcode != "END") {
        return {};
    }
    // Cleared first, so a second END gets no calls. The list replaces the statement, so the END
    // itself has to be its last element, with its own name and operand.
    DFHEIEND = false;
    return {{"", "DFHEIRET", ""}, {"", "DFHEISTG", ""}, {"", "DFHEIEND", ""}, {name, opcode, operand}};
}

} // namespace tavix::preprocessor
