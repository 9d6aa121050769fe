/*
 * Sends each table row to one of the macro's two append methods: data rows are recorded as symbols
 * as well, the others only add text.
 */
#include "preprocessor/Resource/StatementRows.h"

#include "preprocessor/Resource/SystemMacro.h"

namespace tavix::preprocessor {

void addStatementRows(SystemMacro& macro, std::span<const StatementRow> rows)
{
    for (const StatementRow& row : rows) {
        if (row.data)
            macro.addDataInstruction(row.name, row.opcode, row.operand);
        else
            macro.addInstruction(row.name, row.opcode, row.operand);
    }
}

} // namespace tavix::preprocessor
