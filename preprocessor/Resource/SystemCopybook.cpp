/*
 * Collects a copybook's text by appending each formatted statement to Output, so the order of
 * calls is the order of lines.
 */
#include "preprocessor/Resource/SystemCopybook.h"

#include "preprocessor/Resource/StatementLine.h"

namespace tavix::preprocessor {

void SystemCopybook::addInstruction(const std::string& name, const std::string& opcode, const std::string& operand) {
    Output += statementLine(name, opcode, operand);
}

} // namespace tavix::preprocessor
