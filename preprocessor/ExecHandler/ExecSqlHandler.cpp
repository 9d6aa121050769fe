// EXEC SQL refusal.
#include "preprocessor/ExecHandler/ExecSqlHandler.h"

#include <iostream>

#include "preprocessor/Resource/ErrorInformationPool.h"

namespace tavix::preprocessor {

// Refuses EXEC SQL with one fixed message, printed and also added to the error pool without a file
// or line, whatever the statement's name, opcode or operand.
std::vector<ExecStatement> ExecSqlHandler::interpret(const std::string&, const std::string&, const std::string&)
{
    static const std::string message = "TAVIXPP: EXEC SQL not supported";
    std::cerr << message << std::endl;
    ErrorInformationPool::GetInstance()->AddErrorInformation(ErrorInformation(message, -1, "", 0, 0, 0, 0));
    return {};
}

} // namespace tavix::preprocessor
