#pragma once
// EXEC SQL is not supported: the statement is refused and the run fails.
#include <string>
#include <vector>

#include "preprocessor/ExecHandler/ExecStatement.h"

namespace tavix::preprocessor {

class ExecSqlHandler {
public:
    // Reports the refusal; the empty list keeps the statement.
    std::vector<ExecStatement> interpret(const std::string& name, const std::string& opcode,
                                         const std::string& operand);
};

} // namespace tavix::preprocessor
