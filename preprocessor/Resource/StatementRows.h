#pragma once
// Fixed statements of a built-in macro, written as a table.
#include <span>

namespace tavix::preprocessor {

class SystemMacro;

struct StatementRow {
    const char* name;
    const char* opcode;
    const char* operand;
    bool data; // a DC or DS also recorded as an ordinary symbol
};

// Appends the rows to the macro's expansion, in order.
void addStatementRows(SystemMacro& macro, std::span<const StatementRow> rows);

} // namespace tavix::preprocessor
